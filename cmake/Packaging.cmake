# Installation layout and the two Debian packages (make package):
#   pixora         the client, its settings defaults, a desktop entry and an icon
#   pixora-server  the server, its settings under /etc/pixora, a systemd unit,
#                  its database under /var/lib/pixora (made by the unit and postinst)
include(GNUInstallDirs)

install(TARGETS pixora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES config/client.toml config/endpoints.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixora/config COMPONENT client)
install(FILES packaging/client/pixora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES packaging/client/pixora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)

install(TARGETS pixora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The server's shipped defaults, read when no settings file is given.
install(FILES config/server.toml config/endpoints.toml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixora-server/config COMPONENT server)
# The operator's settings: the defaults with the database in the service's state folder.
file(READ ${PROJECT_SOURCE_DIR}/config/server.toml server_settings)
string(REPLACE "db = \"\"" "db = \"/var/lib/pixora/server.db\"" server_settings "${server_settings}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/server.toml "${server_settings}")
# Decided at install time, as GNUInstallDirs does: /etc for the /usr prefix (the
# packages, whose staging prefix also ends in /usr), <prefix>/etc for any other,
# so an install into a home folder needs no root.
install(CODE [[
    if(CMAKE_INSTALL_PREFIX MATCHES "/usr/?$")
        set(PIXORA_SETTINGS_DIR ../etc/pixora)
    else()
        set(PIXORA_SETTINGS_DIR etc/pixora)
    endif()
]] COMPONENT server)
install(FILES ${PROJECT_BINARY_DIR}/packaging/server.toml config/endpoints.toml
        DESTINATION "\${PIXORA_SETTINGS_DIR}" COMPONENT server)
install(FILES packaging/server/pixora-server.service DESTINATION lib/systemd/system COMPONENT server)
install(FILES server/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pixora-server COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixora)
set(CPACK_PACKAGE_VENDOR "Pixora")
set(CPACK_PACKAGE_CONTACT "Pixora developers <dev@pixora.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Runtime libraries from the programs' own links (dpkg-shlibdeps), never -dev packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME pixora)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "pixora-server")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "Pixel-mining game on shared maps\n Players sign in, pick a shared map, mine pixel cells, spend and regain\n energy jams and walk an avatar among other players.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pixora-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Game server for Pixora\n Accounts, shared maps, mining, energy and the periodic sync over HTTP or\n HTTPS, stored in SQLite; runs as a systemd service.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/conffiles
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst
    ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
