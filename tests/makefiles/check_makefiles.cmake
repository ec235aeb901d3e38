# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -P check_makefiles.cmake
# Configures SOURCE_DIR afresh in BUILD_DIR with Unix Makefiles and builds the
# translations.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G "Unix Makefiles"
                        -DLANROUSE_TESTS=OFF -DLANROUSE_BENCH=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring with Unix Makefiles failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target lanrouse_translations
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB compiled ${BUILD_DIR}/app/translations/*.qm)
if(NOT result EQUAL 0 OR NOT compiled)
    message(FATAL_ERROR "the translations do not build with Unix Makefiles:\n${output}")
endif()
# The configuration holds nothing else worth keeping.
file(REMOVE_RECURSE ${BUILD_DIR})
