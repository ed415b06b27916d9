# GoogleTest for a cross build: there is no MinGW package of it, so the tests' copy is built from
# Debian's source (/usr/src/googletest, the googletest package) with the cross compiler, and reached
# under the names find_package(GTest) gives a native build. Only what the tests link is built.
set(googletestSource /usr/src/googletest)
if(NOT EXISTS ${googletestSource}/CMakeLists.txt)
  message(FATAL_ERROR "${googletestSource} is missing: scripts/install-deps test installs googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${googletestSource} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Newer sources name them so themselves.
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# The test programs are listed when CTest starts, not while building: the build then needs no Wine,
# and the listing runs with the test preset's Wine settings.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
