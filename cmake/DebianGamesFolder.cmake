# Run by CPack after it has installed the files into its staging folder: moves the link
# bin/tessaroll3000 to games/tessaroll3000, as Debian wants a game's command, and the command of the
# game's desktop entry with it.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_SYMLINK "${stage}/bin/tessaroll3000")
  message(FATAL_ERROR "No link bin/tessaroll3000 in ${stage}")
endif()
file(READ_SYMLINK "${stage}/bin/tessaroll3000" target)
file(MAKE_DIRECTORY "${stage}/games")
file(CREATE_LINK "${target}" "${stage}/games/tessaroll3000" SYMBOLIC)
file(REMOVE "${stage}/bin/tessaroll3000")

# The game's desktop entry names the command by its full path: it moves along.
set(entry "${stage}/share/applications/example.tessaroll.Tessaroll3000.desktop")
file(READ "${entry}" text)
string(REPLACE "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/bin/tessaroll3000 " "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/tessaroll3000 "
       moved "${text}")
if(moved STREQUAL text)
  message(FATAL_ERROR "${entry} has no line Exec=${CPACK_PACKAGING_INSTALL_PREFIX}/bin/tessaroll3000")
endif()
file(WRITE "${entry}" "${moved}")
