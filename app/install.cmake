# Desktop integration: the program's icon embedded for its windows, the menu
# entry and the icons in the freedesktop locations, and a Debian package
# built by CPack from the same install rules.
#
# icons/lanrouse-32.png is icons/lanrouse.svg rendered at 32 x 32:
#   rsvg-convert -w 32 -h 32 icons/lanrouse.svg -o icons/lanrouse-32.png

qt_add_resources(lanrouse_ui lanrouse_icons
    PREFIX /icons
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/icons
    FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/lanrouse-32.png)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/lanrouse.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/lanrouse.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/lanrouse-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME lanrouse.png)

# cpack -G DEB --config <build>/CPackConfig.cmake
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanrouse)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_CONTACT "Tarnwick <lanrouse@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "wake computers on the local network and find their MAC addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "Lanrouse wakes a computer on the local network with a Wake-on-LAN datagram,\n\
learns its adapter's MAC address by ARP or by a NetBIOS node-status query,\n\
pings it, and shows the adapter's vendor from the IEEE OUI list.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The window needs a display plugin and the vendor list; the libraries
# come from dpkg-shlibdeps where it is available.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ieee-data")
find_program(LANROUSE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(LANROUSE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS
           "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), ")
endif()
include(CPack)
