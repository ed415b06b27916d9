# The Debian package: scripts/package builds it (an optimised tree with Debian's build flags,
# installed under /usr) and makes tessaroll3000_<version>-<revision>_amd64.deb with cpack -G DEB. Its
# files are exactly what cmake --install puts in place: the game, tessaroll-sim and, where the tree
# builds it, the level editor.

# The package's version is that of the top entry of its Debian changelog: the project's version and a
# Debian revision (a package of software that is released on its own, not made for Debian alone).
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog changelogTop LIMIT_COUNT 1)
if(NOT changelogTop MATCHES "^tessaroll3000 \\(([^ ()-]+)-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with an entry \"tessaroll3000 (VERSION-REVISION)\": "
                      "${changelogTop}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog is for version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}")
endif()
set(TESSAROLL_DEBIAN_REVISION ${CMAKE_MATCH_2})
set(TESSAROLL_DEBIAN_VERSION ${PROJECT_VERSION}-${TESSAROLL_DEBIAN_REVISION})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaroll3000)
set(CPACK_PACKAGE_VENDOR "Das Tessaroll-Team")
set(CPACK_PACKAGE_CONTACT "Das Tessaroll-Team <team@tessaroll.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TESSAROLL_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brick-breaking arcade game with a German user interface")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories as a package has them, whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME tessaroll3000)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Das Tessaroll-Team <team@tessaroll.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tessaroll.example/")
# The extended description (CPack indents it and writes the empty line as " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tessaroll 3000 is a brick-breaking arcade game for one paddle, or two: the
second one at the top is steered by a second player on the numeric keypad
or by the computer. Bricks score points; some make the paddles wider or
narrower, the ball smaller or larger, or give an extra life.

Levels are INI-format text files; 19 come with the game, 14 for one player
and 5 for two paddles. The package also contains tessaroll-sim, a console
tool that checks levels and plays them frame by frame without a window.")
if(TARGET tessaroll3000-editor)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

The level editor tessaroll3000-editor draws levels brick by brick, checks
them while they are drawn and lets the computer play them.")
endif()

# The shared libraries the programs link (Qt, SDL, the C++ run-time) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows:
# - qt6-qpa-plugins holds Qt's xcb platform plugin; without it the game cannot open a window at all,
#   and libqt6gui6 only recommends it.
# - fonts-liberation: the labels are set in Arial and sized to their text; Liberation Sans has the
#   same metrics, another fallback font would not fit.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# Qt's German texts for the buttons of the open dialog and the message boxes; without them the
# game works and those buttons are in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# A native window in a Wayland session (otherwise the game runs through XWayland).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Debian keeps games in /usr/games (policy 11.11): in the package the link to the game program moves
# there from bin/, which keeps tessaroll-sim, a tool for level authors. Both folders lie directly
# below the prefix, so the relative link still points at the program.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianGamesFolder.cmake)

include(CPack)
