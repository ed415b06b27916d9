# The Windows game for players: an installer (NSIS) and a portable zip, both made by the target
# "package" (cpack -G "NSIS;ZIP") from what the install rules in src/windows put in one folder:
# tessaroll3000.exe, tessaroll-sim.exe, the two sounds and the levels.
#
# The installer puts that folder at "C:\Program Files\Tessaroll 3000" for all users, adds the game to
# the Start menu, lets a double-clicked .tsl file open in the game, and writes an uninstaller beside
# the game with its entry under "Apps" (the uninstall key). Run with /S it asks nothing.

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME tessaroll3000)
set(CPACK_PACKAGE_VENDOR "Das Tessaroll-Team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tessaroll 3000, ein Arcade-Spiel: Steine zerschlagen mit Ball und Schläger")
set(CPACK_PACKAGE_FILE_NAME tessaroll3000-${PROJECT_VERSION}-win64)
# The folder below Program Files, the Start-menu folder and the name of the uninstall key.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tessaroll 3000")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tessaroll 3000")
set(CPACK_STRIP_FILES ON)
# The values below reach the installer's script as they are written here (NSIS variables, quotes and
# backslashes included).
set(CPACK_VERBATIM_VARIABLES ON)
# The installer's file name ends in -Setup.exe; the zip keeps the plain name.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake)

# The programs are 64-bit, and so must the installer be: under a Windows (or a Wine) without 32-bit
# support NSIS' default 32-bit installer starts, exits 0 and installs nothing. A 64-bit installer also
# sees the 64-bit Program Files and registry.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Tessaroll 3000")
set(CPACK_NSIS_DISPLAY_NAME "Tessaroll 3000")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/assets/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/assets/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME tessaroll3000.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The Start-menu entry "Tessaroll 3000" (beside it the template's "Uninstall"); the folder is $MUI_TEMP
# when the uninstaller runs. The game starts in its own folder.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  SetOutPath \"$INSTDIR\"
  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Tessaroll 3000.lnk\" \"$INSTDIR\\tessaroll3000.exe\"
")
# The uninstaller has by then removed the key "Software\Das Tessaroll-Team\Tessaroll 3000" where the
# installer kept its folder; the vendor's key above it goes as well unless another program of ours
# keeps something there.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Tessaroll 3000.lnk\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"
")
# An older installation is removed first, without asking.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# Level files: the type Tessaroll3000.Level, opened by the game with the file as its argument ("--"
# first, so that no name is taken for an option). SHCTX is HKLM for an installation for all users.
set(levelClass "Software\\Classes\\Tessaroll3000.Level")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegStr SHCTX \"Software\\Classes\\.tsl\" \"\" \"Tessaroll3000.Level\"
  WriteRegStr SHCTX \"${levelClass}\" \"\" \"Tessaroll-3000-Level\"
  WriteRegStr SHCTX \"${levelClass}\\DefaultIcon\" \"\" \"$INSTDIR\\tessaroll3000.exe,0\"
  WriteRegStr SHCTX \"${levelClass}\\shell\\open\\command\" \"\" '\"$INSTDIR\\tessaroll3000.exe\" -- \"%1\"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
")
# The extension goes only while it still names the game's type: another program may have taken it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  ReadRegStr $0 SHCTX \"Software\\Classes\\.tsl\" \"\"
  StrCmp $0 \"Tessaroll3000.Level\" 0 +2
    DeleteRegKey SHCTX \"Software\\Classes\\.tsl\"
  DeleteRegKey SHCTX \"${levelClass}\"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
")

include(CPack)
