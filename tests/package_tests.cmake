# The installation and the Debian package: the installed tree, the package built from a tree of
# its own (optimised, without the sanitizers), its contents, lintian, and the installed game
# started on a virtual display. Included when the GUI parts are built.

# Whether this tree (and so the package's tree, made from the same sources) builds the level editor:
# its program and its desktop files are then expected in the installation and the package, and
# otherwise none of them.
if(TARGET tessaroll3000-editor)
  set(editorParts editor)
else()
  set(editorParts no-editor)
endif()

# cmake --install of this build tree into a scratch prefix; the validators of the desktop entries,
# the AppStream metadata and the level type run on the installed files.
add_test(NAME install.Tree
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh install ${PROJECT_SOURCE_DIR}
                 ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${editorParts})
set_tests_properties(install.Tree PROPERTIES TIMEOUT 120 LABELS install)

# The package's own tree lives on in the build folder, so that a later run only rebuilds what changed.
set(packageWork ${CMAKE_CURRENT_BINARY_DIR}/package)
set(packageFile ${packageWork}/tree/tessaroll3000_${TESSAROLL_DEBIAN_VERSION}_amd64.deb)
# Built by scripts/package, the recipe the README gives, with at most four compile jobs.
add_test(NAME package.Build
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh build ${PROJECT_SOURCE_DIR} ${packageWork})
set_tests_properties(package.Build PROPERTIES TIMEOUT 900 PROCESSORS 4 LABELS package
                                              ENVIRONMENT CMAKE_BUILD_PARALLEL_LEVEL=4
                                              FIXTURES_SETUP tessaroll_package)
add_test(NAME package.Contents
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh contents ${PROJECT_SOURCE_DIR}
                 ${packageWork} ${TESSAROLL_DEBIAN_VERSION} ${editorParts})
add_test(NAME package.Lintian
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh lintian ${packageWork})
set_tests_properties(package.Contents package.Lintian PROPERTIES
    TIMEOUT 300 LABELS package FIXTURES_REQUIRED tessaroll_package)
add_test(NAME package.PlayInstalled
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/installed_game_test.sh ${packageFile})
set_tests_properties(package.PlayInstalled PROPERTIES
    TIMEOUT 300 PROCESSORS 2 LABELS "package;display" FIXTURES_REQUIRED tessaroll_package)
