# The window started where there is no display: one line that says what to do
# instead, and exit status 1; Qt's own -platform option still starts it.
if(TARGET lanrouse)
    add_test(NAME no_display
             COMMAND ${CMAKE_COMMAND}
                     -DPROGRAM=$<TARGET_FILE:lanrouse>
                     -DCONFIG=${CMAKE_CURRENT_BINARY_DIR}/config/no_display
                     -P ${CMAKE_CURRENT_LIST_DIR}/check_no_display.cmake)
endif()
