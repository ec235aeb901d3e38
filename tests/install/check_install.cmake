# Installs the build into a scratch prefix and checks the desktop layout.
#   -DBUILD_DIR= -DPREFIX= -DBINDIR= -DDATADIR= -DLIBDIR= -DMANDIR= -DEXPECT_OUI= -DVALIDATE=
#   -DMAN=
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program ${PREFIX}/${BINDIR}/lanrouse)
set(entry ${PREFIX}/${DATADIR}/applications/lanrouse.desktop)
set(svg ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/lanrouse.svg)
set(png ${PREFIX}/${DATADIR}/icons/hicolor/32x32/apps/lanrouse.png)
set(window ${PREFIX}/${LIBDIR}/lanrouse/lanrouse_window.so)
set(manual ${PREFIX}/${MANDIR}/man1/lanrouse.1)
set(completion ${PREFIX}/${DATADIR}/bash-completion/completions/lanrouse)
set(expected ${program} ${entry} ${svg} ${png} ${window} ${manual} ${completion})
if(EXPECT_OUI)
    list(APPEND expected ${PREFIX}/${BINDIR}/oui.txt)
endif()
foreach(file ${expected})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
execute_process(COMMAND test -x ${program} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "not executable: ${program}")
endif()

# The 32 x 32 icon really is 32 x 32: the PNG header's width and height.
file(READ ${png} header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000002000000020")
    message(FATAL_ERROR "${png} is no 32 x 32 PNG (header ${header})")
endif()
file(READ ${svg} svgText LIMIT 400)
if(NOT svgText MATCHES "<svg")
    message(FATAL_ERROR "${svg} is no SVG image")
endif()

# The entry names the installed program and icon, and passes the validator.
file(STRINGS ${entry} lines)
foreach(wanted "Exec=lanrouse" "Icon=lanrouse" "Type=Application" "Name=Lanrouse")
    if(NOT wanted IN_LIST lines)
        message(FATAL_ERROR "${entry} lacks the line ${wanted}")
    endif()
endforeach()
if(NOT VALIDATE)
    message(FATAL_ERROR "desktop-file-validate is missing: run scripts/deps test")
endif()
execute_process(COMMAND ${VALIDATE} ${entry}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${entry}:\n${output}")
endif()
# The installed command answers without a display, and the window module is
# found from the installed program: the window runs until the time-out.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${program} --version
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "^lanrouse [0-9]")
    message(FATAL_ERROR "${program} --version:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        XDG_CONFIG_HOME=${PREFIX}/config ${program}
                TIMEOUT 3 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result MATCHES "timeout")
    message(FATAL_ERROR "the installed window did not start (${result}):\n${output}")
endif()
if(MAN)
    execute_process(COMMAND ${MAN} --warnings -l ${manual}
                    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT page MATCHES "lanrouse wake TARGET" OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "man -l ${manual} (${result}):\n${warnings}")
    endif()
endif()
message(STATUS "installed layout under ${PREFIX} is complete")
