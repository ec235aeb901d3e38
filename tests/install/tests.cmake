# The program installs like any other desktop program: `cmake --install`
# into a scratch prefix lays out the program, its vendor list, the menu
# entry and the icons, and the Debian package carries the same files.
find_program(LANROUSE_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(LANROUSE_DPKG_DEB dpkg-deb)
find_program(LANROUSE_MAN man)
set(LANROUSE_INSTALL_EXPECTS_OUI OFF)
if(EXISTS ${PROJECT_SOURCE_DIR}/app/oui.cmake AND EXISTS ${LANROUSE_OUI_SOURCE})
    set(LANROUSE_INSTALL_EXPECTS_OUI ON)
endif()

add_test(NAME install_layout
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
                 -DBINDIR=${CMAKE_INSTALL_BINDIR}
                 -DDATADIR=${CMAKE_INSTALL_DATADIR}
                 -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                 -DMANDIR=${CMAKE_INSTALL_MANDIR}
                 -DEXPECT_OUI=${LANROUSE_INSTALL_EXPECTS_OUI}
                 -DVALIDATE=${LANROUSE_DESKTOP_FILE_VALIDATE}
                 -DMAN=${LANROUSE_MAN}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
set_tests_properties(install_layout PROPERTIES LABELS install RESOURCE_LOCK lanrouse_install)

add_test(NAME install_debian_package
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-package
                 -DCPACK=${CMAKE_CPACK_COMMAND}
                 -DDPKG_DEB=${LANROUSE_DPKG_DEB}
                 -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                 -DEXPECT_OUI=${LANROUSE_INSTALL_EXPECTS_OUI}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_package.cmake)
set_tests_properties(install_debian_package PROPERTIES LABELS install RESOURCE_LOCK lanrouse_install)
