# The level editor's window, driven offscreen; included when the GUI parts are built.

add_executable(editor_test app_test_main.cpp editor_test.cpp)
target_link_libraries(editor_test PRIVATE editorkit authoring core levels media playfield Qt6::Test GTest::gmock GTest::gtest)
target_compile_definitions(editor_test PRIVATE TESSAROLL_LEVELS="${PROJECT_SOURCE_DIR}/levels"
                                               TESSAROLL_DATA="${PROJECT_SOURCE_DIR}/data"
                                               TESSAROLL_EDITOR_DIR="$<TARGET_FILE_DIR:tessaroll3000-editor>"
                                               TESSAROLL_GAME="$<TARGET_FILE:tessaroll3000>")
# The test of "Im Spiel testen" from the build tree finds the game there.
add_dependencies(editor_test tessaroll3000)
tessaroll_target_defaults(editor_test)
gtest_discover_tests(editor_test TEST_PREFIX "editor." DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "${appTestEnvironment}" TIMEOUT 300)

# The real editor on a virtual X display with a window manager, driven with the mouse and the keyboard
# as a level author would: a type picked with its key, a stroke across a row and a cell erased with
# the right button, saved with Ctrl+S through the file dialog and read back with tessaroll-sim; then
# the real game plays the saved level, loaded through "Level laden" and named on its command line.
add_test(NAME display.EditorDrawSavePlay
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/editor_display_test.sh $<TARGET_FILE:tessaroll3000-editor>
                 $<TARGET_FILE:tessaroll3000> $<TARGET_FILE:tessaroll-sim>)
set_tests_properties(display.EditorDrawSavePlay PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
    TIMEOUT 360 PROCESSORS 2 LABELS display)
