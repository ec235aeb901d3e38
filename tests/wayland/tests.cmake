# The installed program under a Wayland compositor: Debian's weston with its
# headless backend, Qt's Wayland plugin, and the window's application id.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME install_wayland
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_wayland.py
                     ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-wayland
                     ${LANROUSE_APP_ID} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
    # `cmake --install` writes the build's install manifest: one at a time.
    set_tests_properties(install_wayland PROPERTIES
                         LABELS install SKIP_RETURN_CODE 77 TIMEOUT 120
                         RESOURCE_LOCK lanrouse_install)
endif()
