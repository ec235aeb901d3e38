# A style plugin whose loading leaves a mark, for the test that a privileged
# copy of the program never loads a plugin its user points it to.
add_library(lanrouse_markstyle MODULE ${CMAKE_CURRENT_LIST_DIR}/MarkStylePlugin.cpp)
target_link_libraries(lanrouse_markstyle PRIVATE Qt6::Widgets)
target_compile_options(lanrouse_markstyle PRIVATE ${LANROUSE_WARNINGS})
set_target_properties(lanrouse_markstyle PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/plugins/styles)

add_dependencies(tst_SecureStart lanrouse lanrouse_window lanrouse_markstyle)
target_compile_definitions(tst_SecureStart PRIVATE
    LANROUSE_PROGRAM="$<TARGET_FILE:lanrouse>"
    LANROUSE_WINDOW_MODULE_FILE="$<TARGET_FILE:lanrouse_window>"
    LANROUSE_WINDOW_MODULE_FROM_BIN="${LANROUSE_WINDOW_MODULE_FROM_BIN}"
    LANROUSE_MARK_PLUGIN="$<TARGET_FILE:lanrouse_markstyle>")
