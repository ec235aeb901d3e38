# The program installs like any other desktop program: `cmake --install`
# into a scratch prefix lays out the program, the menu entry and the icons,
# and the Debian package carries the same files; neither puts a vendor list
# beside the program (it reads the system's).
find_program(LANROUSE_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(LANROUSE_DPKG_DEB dpkg-deb)
find_program(LANROUSE_APPSTREAMCLI appstreamcli)
find_program(LANROUSE_LINTIAN lintian)
find_program(LANROUSE_MAN man)

add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
                 -DBINDIR=${CMAKE_INSTALL_BINDIR}
                 -DDATADIR=${CMAKE_INSTALL_DATADIR}
                 -DMODULEDIR=${LANROUSE_WINDOW_MODULE_DIR}
                 -DMANDIR=${CMAKE_INSTALL_MANDIR}
                 -DVALIDATE=${LANROUSE_DESKTOP_FILE_VALIDATE}
                 -DAPPSTREAMCLI=${LANROUSE_APPSTREAMCLI}
                 -DAPP_ID=${LANROUSE_APP_ID}
                 -DMAN=${LANROUSE_MAN}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
set_tests_properties(install_layout PROPERTIES LABELS install RESOURCE_LOCK lanrouse_install)

add_test(NAME install_debian_package
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-package
                 -DCPACK=${CMAKE_CPACK_COMMAND}
                 -DDPKG_DEB=${LANROUSE_DPKG_DEB}
                 -DLINTIAN=${LANROUSE_LINTIAN}
                 -DAPP_ID=${LANROUSE_APP_ID}
                 -DMODULEDIR=${LANROUSE_WINDOW_MODULE_DIR}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_package.cmake)
set_tests_properties(install_debian_package PROPERTIES LABELS install RESOURCE_LOCK lanrouse_install)
