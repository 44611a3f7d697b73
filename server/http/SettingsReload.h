#pragma once

#include "engine/Log.h"
#include "server/http/ApiServer.h"
#include "server/http/ServerConfig.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pixora::server {

// Rereads the settings of a running server, on SIGHUP (systemctl reload) or
// when asked. What ServerConfig::TakenOnReload names takes effect at once
// (ApiServer::Reload, the log level); a change of any other setting is
// logged as waiting for a restart, on every reload until then. A file that
// does not read is refused with its reason and the running settings stay.
class SettingsReload {
public:
    // Loads the settings as the server's start did (the same file and
    // command line); nullopt with the reason when they do not read.
    using Loader = std::function<std::optional<ServerConfig>(std::string* error)>;

    // `pinned`: the settings given on the command line, which a reload of
    // the file does not change. `source` names the file in the log lines.
    SettingsReload(ApiServer& api, StderrLogSink& log, ServerConfig running, Loader load, std::string source,
                   std::vector<std::string> pinned = {});
    ~SettingsReload();
    SettingsReload(const SettingsReload&) = delete;
    SettingsReload& operator=(const SettingsReload&) = delete;

    // One reload; false when the settings were refused.
    bool Apply();
    // Applies on every SIGHUP from now on, on a thread of its own (the
    // signal must be blocked in every thread), until destroyed.
    void WatchHangups();

private:
    void Watch();

    ApiServer& api;
    StderrLogSink& log;
    // The values in effect: as started, with the reloaded ones taken in.
    ServerConfig running;
    Loader load;
    std::string source;
    std::vector<std::string> pinned;
    std::atomic<bool> done{false};
    std::thread watcher;
};

} // namespace pixora::server
