# tst_Shutdown signals the real program: tell it where the program is built.
if(TARGET tst_Shutdown AND TARGET lanrouse)
    add_dependencies(tst_Shutdown lanrouse)
    set_property(TEST tst_Shutdown APPEND PROPERTY ENVIRONMENT
                 "LANROUSE_PROGRAM=$<TARGET_FILE:lanrouse>")
endif()
