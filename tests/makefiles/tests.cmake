# The tree also builds with CMake's Unix Makefiles generator, which, unlike
# Ninja, makes no folder for a custom command's output: each command that
# writes into a folder of its own makes it. A fresh configuration with it
# compiles the translations (lrelease, quick); not a whole second build, which
# would double the time of a run.
find_program(LANROUSE_MAKE make)
if(LANROUSE_MAKE)
    add_test(NAME makefiles_translations
             COMMAND ${CMAKE_COMMAND}
                     -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}/makefiles-build
                     -P ${CMAKE_CURRENT_LIST_DIR}/check_makefiles.cmake)
else()
    message(STATUS "make is not installed: no test of the Unix Makefiles build")
endif()
