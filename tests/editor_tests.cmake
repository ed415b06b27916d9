# The level editor's window, driven offscreen; included when the GUI parts are built.

add_executable(editor_test app_test_main.cpp editor_test.cpp)
target_link_libraries(editor_test PRIVATE editorkit Qt6::Test GTest::gmock GTest::gtest)
target_compile_definitions(editor_test PRIVATE TESSAROLL_LEVELS="${PROJECT_SOURCE_DIR}/levels"
                                               TESSAROLL_DATA="${PROJECT_SOURCE_DIR}/data")
tessaroll_target_defaults(editor_test)
gtest_discover_tests(editor_test TEST_PREFIX "Editor." DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "${appTestEnvironment}" TIMEOUT 300)
