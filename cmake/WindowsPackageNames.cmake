# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the installer is
# tessaroll3000-<version>-win64-Setup.exe, the zip tessaroll3000-<version>-win64.zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-Setup")
endif()
