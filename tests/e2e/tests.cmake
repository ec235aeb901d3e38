# The installed program driven as a user would: keys and clicks from outside
# on a virtual display in the test LAN's client host, the window read back
# through the accessibility bus. Needs root (the test LAN) and the display and
# accessibility packages of `scripts/deps test`.
foreach(scenario session keyboard computers scan)
    add_test(NAME e2e_${scenario}
             COMMAND ${TESTLAN} -- ${CMAKE_CURRENT_LIST_DIR}/run_e2e ${scenario}
                     ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/e2e-${scenario})
    # `cmake --install` writes the build's install manifest: one at a time,
    # so these start early (COST), as the LAN tests do.
    set_tests_properties(e2e_${scenario} PROPERTIES
                         LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 300 COST 10
                         RESOURCE_LOCK lanrouse_install)
endforeach()
