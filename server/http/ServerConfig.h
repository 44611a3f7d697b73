#pragma once

#include "engine/TimeScale.h"
#include "server/game/GameSettings.h"
#include "server/http/HttpSettings.h"
#include "server/store/Database.h"

#include <optional>
#include <string>

namespace pixora::server {

// Everything a server is started with: config/server.toml, then the command
// line on top.
struct ServerConfig {
    HttpSettings http;
    GameSettings game;
    std::string dbPath;
    Database::Durability durability = Database::Durability::Normal;
    // Where the endpoint paths come from; empty = the built-in defaults.
    std::string endpointsPath;
    TimeScale timeScale;
    // The publisher's Ed25519 secret key for `content publish`; kept outside
    // the repository, never served.
    std::string contentKeyFile;

    // Reads a settings file; an empty path gives the defaults (and the
    // endpoint file config/endpoints.toml when the working folder has one).
    // A file that does not read, or holds a value of the wrong kind or out
    // of range, is refused with a reason: the server must not start on
    // settings it misread.
    static std::optional<ServerConfig> Load(const std::string& path, std::string* error);
    // <data dir>/pixora/server.db, the data dir being $XDG_DATA_HOME or
    // ~/.local/share.
    static std::string DefaultDbPath();
};

} // namespace pixora::server
