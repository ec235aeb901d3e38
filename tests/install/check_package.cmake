# Builds the Debian package with CPack and checks its fields and contents.
#   -DBUILD_DIR= -DWORK_DIR= -DCPACK= -DDPKG_DEB= -DLINTIAN= -DAPP_ID= -DMODULEDIR=
cmake_minimum_required(VERSION 3.25)

if(NOT DPKG_DEB)
    message(FATAL_ERROR "dpkg-deb is missing")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB packages ${WORK_DIR}/lanrouse_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one lanrouse_*.deb in ${WORK_DIR}, found: ${packages}")
endif()

execute_process(COMMAND ${DPKG_DEB} -f ${packages} Package Depends Recommends Section
                RESULT_VARIABLE result OUTPUT_VARIABLE fields)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -f failed on ${packages}")
endif()
foreach(wanted "Package: lanrouse" "ieee-data" "libqt6widgets6" "libqt6core6"
               "qt6-qpa-plugins" "Section: net" "Recommends: qt6-wayland")
    string(FIND "${fields}" "${wanted}" at)
    if(at LESS 0)
        message(FATAL_ERROR "package fields lack ${wanted}:\n${fields}")
    endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} -c ${packages} RESULT_VARIABLE result OUTPUT_VARIABLE listing)
set(expected ./usr/bin/lanrouse ./usr/share/applications/${APP_ID}.desktop
             ./usr/share/metainfo/${APP_ID}.metainfo.xml
             ./usr/share/icons/hicolor/scalable/apps/lanrouse.svg
             ./usr/share/icons/hicolor/256x256/apps/lanrouse.png
             ./usr/share/icons/hicolor/16x16/apps/lanrouse.png
             ./usr/share/lanrouse/translations/lanrouse_de.qm
             ./usr/share/doc/lanrouse/copyright ./usr/share/doc/lanrouse/changelog.gz
             ./usr/${MODULEDIR}/lanrouse_window.so ./usr/share/man/man1/lanrouse.1.gz
             ./usr/share/bash-completion/completions/lanrouse)
foreach(path ${expected})
    string(FIND "${listing}" " ${path}\n" at)
    if(at LESS 0)
        message(FATAL_ERROR "package lacks ${path}:\n${listing}")
    endif()
endforeach()
# The vendor list is ieee-data's, which the package depends on.
string(FIND "${listing}" "oui.txt" at)
if(NOT at LESS 0)
    message(FATAL_ERROR "package carries its own oui.txt:\n${listing}")
endif()

# Lintian finds no error and no warning; what it must accept is overridden
# with a reason in app/packaging/lintian-overrides.
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: run scripts/deps test")
endif()
execute_process(COMMAND ${LINTIAN} --info --pedantic ${packages}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(output MATCHES "(^|\n)[EW]: " OR NOT result EQUAL 0)
    message(FATAL_ERROR "lintian ${packages}:\n${output}${errors}")
endif()
message(STATUS "lintian:\n${output}")
message(STATUS "${packages}:\n${fields}")
