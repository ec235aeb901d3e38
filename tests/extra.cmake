# Further test registrations (install layout, fuzzing, soak) are included here.
file(GLOB LANROUSE_EXTRA_TEST_CMAKE CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/tests.cmake)
foreach(extra ${LANROUSE_EXTRA_TEST_CMAKE})
    include(${extra})
endforeach()
