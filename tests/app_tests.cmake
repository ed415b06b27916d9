# The game's windows, driven offscreen; included when the GUI parts are built.

find_package(Qt6 6.4 REQUIRED COMPONENTS Test)

# Qt wants a private runtime folder; without one every process warns.
set(appTestRuntime ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${appTestRuntime})
file(CHMOD ${appTestRuntime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(appTestEnvironment
    "QT_QPA_PLATFORM=offscreen"
    "XDG_RUNTIME_DIR=${appTestRuntime}"
    "SDL_AUDIODRIVER=dummy"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0")

# The frame timer, the key query, the access letters and the help window.
add_executable(appkit_test app_test_main.cpp
  access_letters_test.cpp frame_timer_test.cpp help_window_test.cpp key_state_test.cpp)
target_link_libraries(appkit_test PRIVATE appkit windowrules Qt6::Test GTest::gmock GTest::gtest)
tessaroll_target_defaults(appkit_test)
gtest_discover_tests(appkit_test TEST_PREFIX "app." DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "${appTestEnvironment}" TIMEOUT 120)

# The main window: layout, menu and play states, level loading and drawing, messages.
add_executable(app_test app_test_main.cpp main_window_test.cpp)
target_link_libraries(app_test PRIVATE app appkit core media playfield Qt6::Test GTest::gmock GTest::gtest)
target_compile_definitions(app_test PRIVATE TESSAROLL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                                            TESSAROLL_LEVELS="${PROJECT_SOURCE_DIR}/levels"
                                            TESSAROLL_SOUNDS="${PROJECT_SOURCE_DIR}/assets")
tessaroll_target_defaults(app_test)
gtest_discover_tests(app_test TEST_PREFIX "app." DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "${appTestEnvironment}" TIMEOUT 120)

# The real game on a virtual X display with a window manager, played from the keyboard as a player
# would: the window, the open dialog, a two-paddle game that is lost and cannot be paused or
# continued afterwards, start, pause and continue, minimising, the help window, the info box and
# quitting; then the game started with a level on its command line, played, and with a two-paddle
# level, against the computer. It brings up its own display, so it needs no desktop.
add_test(NAME display.PlayAndQuit
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/display_test.sh $<TARGET_FILE:tessaroll3000>
                 ${PROJECT_SOURCE_DIR}/levels)
set_tests_properties(display.PlayAndQuit PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
    TIMEOUT 360 PROCESSORS 2 LABELS display)

# The game on a headless Wayland compositor (weston) draws its playfield natively there, pixel for
# pixel as on X11, for every shipped level, each given on the command line (weston has no input).
add_test(NAME display.WaylandPlayfield
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland_display_test.sh $<TARGET_FILE:tessaroll3000>
                 ${PROJECT_SOURCE_DIR}/levels)
set_tests_properties(display.WaylandPlayfield PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
    TIMEOUT 300 PROCESSORS 2 LABELS display)

# The real game with parts of its surroundings missing, on a virtual X display without a window
# manager: missing or broken sound files, no sound device, no fonts, a brick type with no picture.
# Each time it must start, load a level, play and quit with status 0, saying nothing it need not.
add_test(NAME display.MissingParts
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/missing_parts_test.sh $<TARGET_FILE:tessaroll3000>)
set_tests_properties(display.MissingParts PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
    TIMEOUT 300 PROCESSORS 2 LABELS display)
