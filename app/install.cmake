# Desktop integration: the application id, the icons rendered from the one
# SVG, the menu entry and the software-centre description, the translations,
# the documents a Debian package carries, and the package built by CPack from
# the same install rules.

# The reverse-DNS id under the organization's domain (tarnwick.com): the
# desktop entry's and the metainfo's file names, and what the program tells
# the compositor.
set(LANROUSE_APP_ID com.tarnwick.lanrouse CACHE INTERNAL "The application id")
target_compile_definitions(lanrouse_ui PRIVATE LANROUSE_APP_ID="${LANROUSE_APP_ID}")
# Where the software centres fetch the screenshots in docs/screenshots/.
set(LANROUSE_SCREENSHOT_URL
    "https://raw.githubusercontent.com/tarnwick/lanrouse/main/docs/screenshots"
    CACHE STRING "The published folder of docs/screenshots/")
set(LANROUSE_HOMEPAGE "https://github.com/tarnwick/lanrouse"
    CACHE STRING "The project's home page")

# The hicolor icons, every size rendered from icons/lanrouse.svg.
find_program(LANROUSE_RSVG_CONVERT rsvg-convert REQUIRED)
set(LANROUSE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_source ${CMAKE_CURRENT_SOURCE_DIR}/icons/lanrouse.svg)
set(icon_files)
foreach(size ${LANROUSE_ICON_SIZES})
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/lanrouse-${size}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
        COMMAND ${LANROUSE_RSVG_CONVERT} -w ${size} -h ${size} ${icon_source} -o ${png}
        DEPENDS ${icon_source}
        COMMENT "Rendering the ${size} x ${size} icon")
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME lanrouse.png)
endforeach()
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The windows' icons come from the same renderings.
qt_add_resources(lanrouse_ui lanrouse_icons
    PREFIX /icons
    BASE ${CMAKE_CURRENT_BINARY_DIR}/icons
    FILES ${icon_files})

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/lanrouse.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${LANROUSE_APP_ID}.desktop)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/lanrouse.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/${LANROUSE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${LANROUSE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

include(${CMAKE_CURRENT_SOURCE_DIR}/translations.cmake)

# The package's documents: licence terms, copyright and the changelog,
# compressed as Debian keeps them (gzip -9n: no name, no time stamp).
set(LANROUSE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lanrouse)
find_program(LANROUSE_GZIP gzip REQUIRED)
function(lanrouse_install_gzipped source destination name)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND ${LANROUSE_GZIP} -9n < ${source} > ${output}
        DEPENDS ${source}
        COMMENT "Compressing ${name}")
    string(MAKE_C_IDENTIFIER "lanrouse_${name}_gz" target)
    add_custom_target(${target} ALL DEPENDS ${output})
    add_dependencies(lanrouse ${target})
    install(FILES ${output} DESTINATION ${destination})
endfunction()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION ${LANROUSE_DOC_DIR})
lanrouse_install_gzipped(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${LANROUSE_DOC_DIR}
                         changelog)

# The manual page, where one is written (doc/lanrouse.1 or app/lanrouse.1),
# or given by calling lanrouse_install_man_page(<file>) from the rule that
# makes it.
function(lanrouse_install_man_page page)
    lanrouse_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1 lanrouse.1)
    set_property(GLOBAL PROPERTY LANROUSE_MAN_PAGE ${page})
endfunction()
foreach(page ${PROJECT_BINARY_DIR}/cli/lanrouse.1 ${PROJECT_SOURCE_DIR}/doc/lanrouse.1
             ${CMAKE_CURRENT_SOURCE_DIR}/lanrouse.1)
    if(EXISTS ${page})
        lanrouse_install_man_page(${page})
        break()
    endif()
endforeach()

# Lintian's overrides, each with its reason, written once the whole project
# is read (a manual page may be added later in it).
function(lanrouse_install_lintian_overrides)
    set(overrides ${PROJECT_BINARY_DIR}/app/packaging/lintian-overrides)
    file(READ ${PROJECT_SOURCE_DIR}/app/packaging/lintian-overrides text)
    get_property(page GLOBAL PROPERTY LANROUSE_MAN_PAGE)
    if(NOT page)
        string(APPEND text "# The manual page is not written yet.\n"
                           "lanrouse: no-manual-page [usr/bin/lanrouse]\n")
    endif()
    string(REGEX REPLACE "(^|\n)#[^\n]*" "" entries "${text}")
    string(STRIP "${entries}" entries)
    if(entries)
        file(WRITE ${overrides} "${text}")
        install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
                RENAME lanrouse)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lanrouse_install_lintian_overrides)

# cpack -G DEB --config <build>/CPackConfig.cmake
set(CPACK_GENERATOR DEB)
# Everything but the vendor list beside the program (see oui.cmake), in one
# package named lanrouse.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_PACKAGE_NAME lanrouse)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_CONTACT "Tarnwick <lanrouse@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "wake computers on the local network and find their MAC addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "Lanrouse wakes a computer on the local network with a Wake-on-LAN datagram,\n\
learns its adapter's MAC address by ARP or by a NetBIOS node-status query,\n\
pings it, and shows the adapter's vendor from the IEEE registries (ieee-data).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The window needs a display plugin and the vendor list; the libraries
# come from dpkg-shlibdeps where it is available. Wayland sessions want
# Qt's Wayland plugin, and German users Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ieee-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
find_program(LANROUSE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LANROUSE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS
           "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), ")
endif()
include(CPack)
