# Warnings and sanitizers, applied per target (no global flags).
function(tessaroll_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TESSAROLL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TESSAROLL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
