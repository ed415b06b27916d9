# Run by CPack after it has installed the files into its staging folder: moves the link
# bin/tessaroll3000 to games/tessaroll3000, as Debian wants a game's command.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_SYMLINK "${stage}/bin/tessaroll3000")
  message(FATAL_ERROR "No link bin/tessaroll3000 in ${stage}")
endif()
file(READ_SYMLINK "${stage}/bin/tessaroll3000" target)
file(MAKE_DIRECTORY "${stage}/games")
file(CREATE_LINK "${target}" "${stage}/games/tessaroll3000" SYMBOLIC)
file(REMOVE "${stage}/bin/tessaroll3000")
