# A library preloaded into a child of tst_ComputerStore: it stops the child at
# its first write to the test's folder, so that a save is interrupted at a
# chosen point rather than where a random kill lands. Built without the
# sanitizers: it is loaded before their runtime.
add_library(lanrouse_stop_at_write MODULE ${CMAKE_CURRENT_LIST_DIR}/StopAtWrite.cpp)
set_target_properties(lanrouse_stop_at_write PROPERTIES AUTOMOC OFF)
target_compile_options(lanrouse_stop_at_write PRIVATE ${LANROUSE_WARNINGS} -fno-sanitize=all)
target_link_options(lanrouse_stop_at_write PRIVATE -fno-sanitize=all)
target_link_libraries(lanrouse_stop_at_write PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(tst_ComputerStore lanrouse_stop_at_write)
target_compile_definitions(tst_ComputerStore PRIVATE
    LANROUSE_STOP_AT_WRITE="$<TARGET_FILE:lanrouse_stop_at_write>")
# tst_ComputerStore runs the program's remember and list too, many at once.
add_dependencies(tst_ComputerStore lanrouse)
target_compile_definitions(tst_ComputerStore PRIVATE LANROUSE_PROGRAM="$<TARGET_FILE:lanrouse>")
