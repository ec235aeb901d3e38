# Installs the build into a scratch prefix and checks the desktop layout.
#   -DBUILD_DIR= -DPREFIX= -DBINDIR= -DDATADIR= -DMODULEDIR= -DMANDIR= -DVALIDATE= -DAPP_ID=
#   -DAPPSTREAMCLI= -DMAN=
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(program ${PREFIX}/${BINDIR}/lanrouse)
set(entry ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
set(metainfo ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
set(svg ${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/lanrouse.svg)
set(window ${PREFIX}/${MODULEDIR}/lanrouse_window.so)
set(manual ${PREFIX}/${MANDIR}/man1/lanrouse.1.gz)
set(completion ${PREFIX}/${DATADIR}/bash-completion/completions/lanrouse)
set(docs ${PREFIX}/${DATADIR}/doc/lanrouse)
set(expected ${program} ${entry} ${metainfo} ${svg} ${window} ${manual} ${completion} ${docs}/copyright ${docs}/changelog.gz
             ${PREFIX}/${DATADIR}/lanrouse/translations/lanrouse_de.qm)
set(icon_sizes 16 22 24 32 48 64 128 256)
foreach(size ${icon_sizes})
    list(APPEND expected ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/lanrouse.png)
endforeach()
foreach(file ${expected})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
# The vendor lists stay the system's: no copy beside the program.
file(GLOB lists ${PREFIX}/${BINDIR}/*.txt)
if(lists)
    message(FATAL_ERROR "vendor lists installed beside the program: ${lists}")
endif()
execute_process(COMMAND test -x ${program} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "not executable: ${program}")
endif()

# Each icon really has its size: the PNG header's width and height.
foreach(size ${icon_sizes})
    set(png ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/lanrouse.png)
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 16 dimensions)
    math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" side "${side}")
    string(LENGTH "${side}" length)
    math(EXPR pad "8 - ${length}")
    string(REPEAT "0" ${pad} zeros)
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR
       NOT dimensions STREQUAL "${zeros}${side}${zeros}${side}")
        message(FATAL_ERROR "${png} is no ${size} x ${size} PNG (header ${header})")
    endif()
endforeach()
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

# The software centres' description passes AppStream's checks, pedantic
# hints included, without the network.
if(NOT APPSTREAMCLI)
    message(FATAL_ERROR "appstreamcli is missing: run scripts/deps test")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --pedantic --no-net ${metainfo}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EWIP]: ")
    message(FATAL_ERROR "appstreamcli validate --pedantic ${metainfo}:\n${output}")
endif()
file(READ ${metainfo} metainfoText)
foreach(wanted "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
               "<binary>lanrouse</binary>")
    string(FIND "${metainfoText}" "${wanted}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${metainfo} lacks ${wanted}")
    endif()
endforeach()
# The installed command answers without a display, at once: a program that
# hangs fails here instead of holding the test until CTest gives up.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        ${program} --version
                TIMEOUT 20 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "^lanrouse [0-9]")
    message(FATAL_ERROR "${program} --version (${result}):\n${output}")
endif()
# The window module is found from the installed program and the window runs:
# after 5 s it is sent SIGTERM, on which the window closes, saves its settings
# and the program ends. A program still hanging before its window (killed by
# the signal, nothing saved) or one that no longer answers (still there 10 s
# later, killed) fails.
set(config ${PREFIX}/config)
set(settings ${config}/Tarnwick/Lanrouse/1.0.conf)
file(REMOVE_RECURSE ${config})
find_program(TIMEOUT_COMMAND timeout REQUIRED)
# The program is timeout's own child (no "cmake -E env" between them), so
# timeout waits for the program itself.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{XDG_CONFIG_HOME} ${config})
execute_process(COMMAND ${TIMEOUT_COMMAND} --signal=TERM --kill-after=10 5 ${program}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
unset(ENV{QT_QPA_PLATFORM})
unset(ENV{XDG_CONFIG_HOME})
# 124: the time ran out and the program ended on the signal.
if(NOT result EQUAL 124)
    message(FATAL_ERROR "the installed window did not run until SIGTERM and end on it "
                        "(exit ${result}; 137: killed 10 s after the signal):\n${output}")
endif()
if(NOT EXISTS ${settings})
    message(FATAL_ERROR "the installed window did not start, or did not close on SIGTERM: "
                        "no ${settings}\n${output}")
endif()
# The manual page reads without a warning.
if(NOT MAN)
    message(FATAL_ERROR "man is missing: run scripts/deps test (package man-db)")
endif()
execute_process(COMMAND ${MAN} --warnings -l ${manual}
                TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT page MATCHES "lanrouse wake TARGET" OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${manual} (${result}):\n${warnings}")
endif()
message(STATUS "installed layout under ${PREFIX} is complete")
