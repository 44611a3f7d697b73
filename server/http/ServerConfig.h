#pragma once

#include "engine/Config.h"
#include "engine/Log.h"
#include "engine/TimeScale.h"
#include "server/game/GameSettings.h"
#include "server/http/HttpSettings.h"
#include "server/store/Database.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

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
    // The least level of the lines written to standard error.
    LogLevel logLevel = LogLevel::Info;
    // Every setting as it was read ("server.port" -> "8787"), defaults
    // included: what a reload compares.
    std::map<std::string, std::string, std::less<>> values;

    // Reads a settings file; an empty path gives the defaults. Every value
    // may be overridden by its PIXORA_* variable (PIXORA_SERVER_PORT for
    // server.port). The endpoint file is looked for beside the settings
    // file, then among the installed defaults. A file that does not read,
    // or holds a value of the wrong kind or out of range, is refused with a
    // reason: the server must not start on settings it misread. A key that
    // nothing reads is logged as a warning naming it and the file.
    static std::optional<ServerConfig> Load(const std::string& path, std::string* error);
    static std::optional<ServerConfig> Load(const std::string& path, const Config::Environment& environment,
                                            std::string* error);
    // The settings whose values differ between two loads, in key order.
    static std::vector<std::string> ChangedKeys(const ServerConfig& before, const ServerConfig& after);
    // Whether a running server takes a new value of the setting on a reload
    // (ApiServer::Reload and the log level); any other needs a restart.
    static bool TakenOnReload(std::string_view key);

    // <data dir>/pixora/server.db, the data dir being $XDG_DATA_HOME or
    // ~/.local/share.
    static std::string DefaultDbPath();
};

} // namespace pixora::server
