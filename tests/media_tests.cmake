# Pictures, sounds and the sound output (the media library), and the playfield picture drawn with
# them; included when the GUI parts are built.

add_executable(media_test media_test.cpp media_support.cpp media_support.h)
target_link_libraries(media_test PRIVATE media GTest::gmock GTest::gtest_main)
target_compile_definitions(media_test PRIVATE TESSAROLL_TEST_PROGRAM_DIR="$<TARGET_FILE_DIR:media_test>"
                                              TESSAROLL_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
tessaroll_target_defaults(media_test)
# The game plays chop.wav and button.wav from the program's folder; so does this test.
tessaroll_copy_sounds(media_test)
# SDL's PulseAudio driver leaks a little inside libpulse; lsan.supp names those allocations only.
gtest_discover_tests(media_test TEST_PREFIX "media." DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
                                TIMEOUT 120)

