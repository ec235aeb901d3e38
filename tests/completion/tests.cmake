# The bash completion completes commands and each command's options (needs
# Debian's bash-completion package, as the completion itself does).
if(EXISTS /usr/share/bash-completion/bash_completion)
    add_test(NAME bash_completion
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_completion.sh
                     ${PROJECT_SOURCE_DIR}/cli/lanrouse.bash-completion
                     $<TARGET_FILE_DIR:lanrouse>)
    set_tests_properties(bash_completion PROPERTIES ENVIRONMENT
        "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config/bash_completion")
else()
    message(STATUS "bash-completion is not installed: no test of the completion (scripts/deps test)")
endif()
