# Installation layout and the Debian packages (make package):
#   pixora         the client, its settings defaults, a desktop entry, an icon, a man page
#   pixora-server  the server, its settings under /etc/pixora, a systemd unit, a man page;
#                  its database under /var/lib/pixora (made by postinst)
# Each with its copyright and changelog, and a -dbgsym package with the debug
# symbols that the shipped programs are stripped of.
include(GNUInstallDirs)

set(PIXORA_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the packages (VERSION-REVISION)")
set(PIXORA_MAINTAINER "Pixora developers <dev@pixora.invalid>")
set(PIXORA_VERSION_FILE ${PROJECT_BINARY_DIR}/generated/pixora_version.h.txt)

# pixora_man_page(TARGET SECTION "one-line summary"): TARGET.SECTION.gz made by
# help2man from the program's --help and --version, when help2man is installed
# (make package installs it).
find_program(PIXORA_HELP2MAN help2man)
add_custom_target(man_pages ALL)
function(pixora_man_page target section summary component)
    if(NOT PIXORA_HELP2MAN)
        return()
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${target}.${section})
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                ${PIXORA_HELP2MAN} --no-info --section=${section} --name=${summary}
                --source=Pixora --output=${page} $<TARGET_FILE:${target}>
        COMMAND gzip -9nf ${page}
        DEPENDS ${target} COMMENT "Man page of ${target}" VERBATIM)
    add_custom_target(man_${target} DEPENDS ${page}.gz)
    add_dependencies(man_pages man_${target})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# pixora_package_docs(PACKAGE COMPONENT): copyright, changelog.Debian.gz and
# the lintian overrides (each with its reason).
function(pixora_package_docs package component)
    install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    install(FILES packaging/lintian/${package} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            COMPONENT ${component})
    install(CODE "
        set(PIXORA_PACKAGE ${package})
        set(PIXORA_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
        set(PIXORA_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
        set(PIXORA_VERSION_FILE \"${PIXORA_VERSION_FILE}\")
        set(PIXORA_DEBIAN_REVISION \"${PIXORA_DEBIAN_REVISION}\")
        set(PIXORA_MAINTAINER \"${PIXORA_MAINTAINER}\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/InstallChangelog.cmake\")" COMPONENT ${component})
endfunction()

set(components "")
if(PIXORA_BUILD_CLIENT)
    list(APPEND components client)
    # Debian puts games in <prefix>/games (on every user's PATH).
    set(PIXORA_GAMES_DIR games CACHE STRING "Folder of the client program under the prefix")
    install(TARGETS pixora RUNTIME DESTINATION ${PIXORA_GAMES_DIR} COMPONENT client)
    install(FILES config/client.toml config/endpoints.toml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/pixora/config COMPONENT client)
    install(FILES packaging/client/pixora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT client)
    install(FILES packaging/client/pixora.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
    pixora_man_page(pixora 6 "pixel-mining game on shared maps" client)
    pixora_package_docs(pixora client)
endif()

if(PIXORA_BUILD_SERVER)
    list(APPEND components server)
    install(TARGETS pixora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    # The server's shipped defaults, read when no settings file is given.
    install(FILES config/server.toml config/endpoints.toml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/pixora-server/config COMPONENT server)
    # The operator's settings: the defaults with the database in the service's state folder.
    file(READ ${PROJECT_SOURCE_DIR}/config/server.toml server_settings)
    string(REPLACE "db = \"\"" "db = \"/var/lib/pixora/server.db\"" server_settings "${server_settings}")
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/server.toml "${server_settings}")
    # systemd's unit folder of this system; a unit under another prefix goes below it.
    pkg_get_variable(PIXORA_SYSTEMD_PC_UNIT_DIR systemd systemdsystemunitdir)
    if(NOT PIXORA_SYSTEMD_PC_UNIT_DIR)
        set(PIXORA_SYSTEMD_PC_UNIT_DIR /lib/systemd/system)
    endif()
    set(PIXORA_SYSTEMD_UNIT_DIR ${PIXORA_SYSTEMD_PC_UNIT_DIR} CACHE PATH
        "Where the service unit goes for the /usr prefix")
    install(CODE "
        set(PIXORA_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
        set(PIXORA_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
        set(PIXORA_SYSTEMD_UNIT_DIR \"${PIXORA_SYSTEMD_UNIT_DIR}\")
        set(PIXORA_BIN_SUBDIR \"${CMAKE_INSTALL_BINDIR}\")
        set(PIXORA_DOC_SUBDIR \"${CMAKE_INSTALL_DATADIR}/doc/pixora-server\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/InstallServerFiles.cmake\")" COMPONENT server)
    install(FILES server/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pixora-server COMPONENT server)
    # The web console, served by the server from here.
    install(DIRECTORY server/console/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pixora-server/console COMPONENT server)
    # A Prometheus scrape configuration, alerting rules and a dashboard for the metrics.
    install(FILES packaging/monitoring/prometheus.yml packaging/monitoring/pixora-alerts.yml
                  packaging/monitoring/pixora-dashboard.json
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pixora-server/examples COMPONENT server)
    pixora_man_page(pixora-server 8 "game server of Pixora" server)
    pixora_package_docs(pixora-server server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixora)
set(CPACK_PACKAGE_VENDOR "Pixora")
set(CPACK_PACKAGE_CONTACT "${PIXORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The version is read when cpack runs (the last build's git describe).
configure_file(cmake/CPackVersion.cmake.in ${PROJECT_BINARY_DIR}/CPackVersion.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackVersion.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install runs with the real prefix under a DESTDIR, so /etc and the unit
# folder land where the package puts them.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pixora.invalid/")
# Runtime libraries from the programs' own links (dpkg-shlibdeps), never -dev packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debug symbols in pixora-dbgsym and pixora-server-dbgsym: cpack splits them
# off the programs and strips those itself (a strip at install would lose them).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/FixDebugPackages.cmake)
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME pixora)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-dejavu-core")
# Names in Chinese, Japanese or Korean and emoji are drawn from these when installed.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "pixora-server")
# The first line is the synopsis; cpack indents the others.
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "pixel-mining game on shared maps
Players sign in, pick a shared map, mine pixel cells, spend and regain
energy jams and walk an avatar among other players on a game server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pixora-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, init-system-helpers (>= 1.54~)")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game server of Pixora
Accounts, shared maps, mining, energy and the periodic sync over HTTP or
HTTPS, stored in SQLite or PostgreSQL; runs as a systemd service.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/server/conffiles
    ${PROJECT_SOURCE_DIR}/packaging/server/postinst
    ${PROJECT_SOURCE_DIR}/packaging/server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
