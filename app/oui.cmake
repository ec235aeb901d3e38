# The IEEE vendor list from Debian's ieee-data, placed next to the built
# program and installed beside the installed one, so vendors show out of the box.
set(LANROUSE_OUI_SOURCE /usr/share/ieee-data/oui.txt CACHE FILEPATH "The IEEE OUI list to ship")
if(EXISTS ${LANROUSE_OUI_SOURCE})
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/oui.txt
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LANROUSE_OUI_SOURCE}
                ${CMAKE_CURRENT_BINARY_DIR}/oui.txt
        DEPENDS ${LANROUSE_OUI_SOURCE}
        COMMENT "Copying the IEEE OUI list next to the program")
    add_custom_target(lanrouse_oui ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/oui.txt)
    add_dependencies(lanrouse lanrouse_oui)
    # The Debian package leaves it out: the program then reads ieee-data's copy.
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/oui.txt DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT vendorlist)
else()
    message(WARNING "No ${LANROUSE_OUI_SOURCE}: install the ieee-data package (scripts/deps) "
                    "so the program shows vendors")
endif()
