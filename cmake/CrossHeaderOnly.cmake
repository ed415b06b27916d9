# The header-only libraries (CLI11, nlohmann/json) for a cross build. Debian's package files for them
# put /usr/include on a target's include path, which would hand the cross compiler glibc's headers;
# here each library's own header folder is reached through a folder of links that holds nothing else.
set(crossInclude ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${crossInclude})
foreach(folder CLI nlohmann)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: scripts/install-deps test installs it")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${crossInclude}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${crossInclude})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${crossInclude})
