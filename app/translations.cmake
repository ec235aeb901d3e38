# The translations: app/translations/lanrouse_<language>.ts compiled by the
# Qt Linguist tools into .qm files beside the built program and installed
# under share/lanrouse/translations. The template lanrouse.ts and the .ts
# files are refreshed from the sources with
#   cmake --build <build> --target lanrouse_lupdate
set(LANROUSE_LANGUAGES de)
set(qt_tools_hints ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)
find_program(LANROUSE_LRELEASE lrelease HINTS ${qt_tools_hints} REQUIRED)
find_program(LANROUSE_LUPDATE lupdate HINTS ${qt_tools_hints})

set(ts_dir ${CMAKE_CURRENT_SOURCE_DIR}/translations)
set(qm_files)
set(ts_files ${ts_dir}/lanrouse.ts)
foreach(language ${LANROUSE_LANGUAGES})
    set(ts ${ts_dir}/lanrouse_${language}.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/translations/lanrouse_${language}.qm)
    # lrelease makes no folder, and only Ninja makes an output's folder by
    # itself.
    add_custom_command(
        OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/translations
        COMMAND ${LANROUSE_LRELEASE} -silent ${ts} -qm ${qm}
        DEPENDS ${ts}
        COMMENT "Compiling the ${language} translation")
    list(APPEND qm_files ${qm})
    list(APPEND ts_files ${ts})
endforeach()
add_custom_target(lanrouse_translations ALL DEPENDS ${qm_files})
add_dependencies(lanrouse lanrouse_translations)
install(FILES ${qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/lanrouse/translations)
target_compile_definitions(lanrouse_platform PRIVATE
    LANROUSE_TRANSLATIONS_DIR="${CMAKE_INSTALL_DATADIR}/lanrouse/translations")

if(LANROUSE_LUPDATE)
    add_custom_target(lanrouse_lupdate
        COMMAND ${LANROUSE_LUPDATE} -silent -locations none -no-obsolete
                -I . -I lib app cli lib/core lib/platform -ts ${ts_files}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Extracting the texts to translate into ${ts_dir}")
endif()
