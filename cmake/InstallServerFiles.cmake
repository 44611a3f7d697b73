# Run at install time (cmake --install, cpack): the server's settings and its
# systemd unit, placed by the prefix being installed to. The /usr prefix (the
# packages, a system install) puts the settings in /etc/pixora and the unit in
# systemd's own folder (pkg-config systemdsystemunitdir); any other prefix
# keeps both under itself, so an install into a home folder needs no root.
# Expects PIXORA_SOURCE_DIR, PIXORA_BINARY_DIR, PIXORA_SYSTEMD_UNIT_DIR,
# PIXORA_BIN_SUBDIR and PIXORA_DOC_SUBDIR.
# The system's settings keep the database in the service's state folder; any
# other prefix keeps the shipped default (the user's XDG data folder).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(PIXORA_SETTINGS_DIR /etc/pixora)
    set(unit_dir ${PIXORA_SYSTEMD_UNIT_DIR})
    set(settings ${PIXORA_BINARY_DIR}/packaging/server.toml)
else()
    set(PIXORA_SETTINGS_DIR ${CMAKE_INSTALL_PREFIX}/etc/pixora)
    set(unit_dir ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
    set(settings ${PIXORA_SOURCE_DIR}/config/server.toml)
endif()
set(PIXORA_BIN_DIR ${CMAKE_INSTALL_PREFIX}/${PIXORA_BIN_SUBDIR})
set(PIXORA_DOC_DIR ${CMAKE_INSTALL_PREFIX}/${PIXORA_DOC_SUBDIR})
include(${CMAKE_CURRENT_LIST_DIR}/InstallWorkFolder.cmake)
configure_file(${PIXORA_SOURCE_DIR}/packaging/server/pixora-server.service.in ${work}/pixora-server.service @ONLY)
file(INSTALL ${work}/pixora-server.service DESTINATION ${unit_dir}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The operator's settings may name secrets (a TLS key): never world-readable.
file(INSTALL ${settings} DESTINATION ${PIXORA_SETTINGS_DIR}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
file(INSTALL ${PIXORA_SOURCE_DIR}/config/endpoints.toml DESTINATION ${PIXORA_SETTINGS_DIR}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${work})
