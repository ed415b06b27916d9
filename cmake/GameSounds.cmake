# The game plays its sounds from the folder of the program file, so chop.wav and button.wav lie
# beside every program that plays them: after each build of TARGET they are copied next to it.
function(tessaroll_copy_sounds target)
  set(sounds ${PROJECT_SOURCE_DIR}/assets/chop.wav
             ${PROJECT_SOURCE_DIR}/assets/button.wav)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sounds} $<TARGET_FILE_DIR:${target}>
                     VERBATIM)
  # Relink (and so copy again) when a sound changes.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${sounds})
endfunction()
