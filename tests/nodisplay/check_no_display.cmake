# cmake -DPROGRAM=lanrouse -DCONFIG=DIR -P check_no_display.cmake
# Starts the window in an environment that names no display.
set(noDisplay ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              --unset=WAYLAND_SOCKET --unset=QT_QPA_PLATFORM XDG_CONFIG_HOME=${CONFIG})

# No command: refused before Qt starts. The time-out only catches a window
# that starts after all.
execute_process(COMMAND ${noDisplay} ${PROGRAM}
                TIMEOUT 20 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
string(REGEX REPLACE "\n$" "" line "${error}")
if(NOT result STREQUAL "1")
    message(FATAL_ERROR "lanrouse without a display ended with ${result}, not 1:\n${error}")
endif()
if(line STREQUAL "" OR line MATCHES "\n" OR NOT error MATCHES "\n$")
    message(FATAL_ERROR "lanrouse without a display wrote other than one line:\n${error}")
endif()
if(error MATCHES "Reinstalling" OR NOT error MATCHES "lanrouse --help"
   OR NOT error MATCHES "xvfb-run -a lanrouse")
    message(FATAL_ERROR "lanrouse without a display does not say what to do instead:\n${error}")
endif()
if(NOT output STREQUAL "")
    message(FATAL_ERROR "lanrouse without a display wrote on its standard output:\n${output}")
endif()

# Qt's own option names a platform: the window starts and runs until the
# time-out.
execute_process(COMMAND ${noDisplay} ${PROGRAM} -platform offscreen
                TIMEOUT 3 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result MATCHES "timeout")
    message(FATAL_ERROR "lanrouse -platform offscreen did not start the window (${result}):\n${output}")
endif()
message(STATUS "without a display: ${line}")
