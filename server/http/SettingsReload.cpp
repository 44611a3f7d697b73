/*
 * Brings changed settings into a running server. Apply loads a fresh config, compares it with the
 * running one, passes on the HTTP settings and log level, and logs the outcome. WatchHangups
 * starts a thread that calls it for each SIGHUP it receives, and the destructor stops and joins
 * that thread before the members it uses are gone.
 */
#include "server/http/SettingsReload.h"

#include <algorithm>
#include <csignal>
#include <systemd/sd-daemon.h>

namespace pixora::server {

SettingsReload::SettingsReload(ApiServer& api, StderrLogSink& log, ServerConfig running, Loader load,
                               std::string source, std::vector<std::string> pinned)
    : api(api), log(log), running(std::move(running)), load(std::move(load)), source(std::move(source)),
      pinned(std::move(pinned)) {}

SettingsReload::~SettingsReload() {
    done = true;
    if (watcher.joinable())
        watcher.join();
}

bool SettingsReload::Apply() {
    std::string error;
    std::optional<ServerConfig> fresh = load(&error);
    if (!fresh) {
        Log::Error("pixora-server: reload refused, the running settings stay: " + error);
        return false;
    }
    std::string takenNow;
    for (const std::string& key : ServerConfig::ChangedKeys(running, *fresh)) {
        if (std::find(pinned.begin(), pinned.end(), key) != pinned.end())
            continue;
        if (!ServerConfig::TakenOnReload(key)) {
            Log::Warning("pixora-server: " + key + " changed in " + source +
                         "; it takes effect after a restart");
            continue;
        }
        takenNow += (takenNow.empty() ? "" : ", ") + key;
        // Only adopted keys are copied, so a setting waiting for a restart still differs, and is
        // logged again, next time.
        running.values[key] = fresh->values[key];
    }
    api.Reload(fresh->http);
    log.SetMinimum(fresh->logLevel);
    Log::Notice(
        "pixora-server: settings reloaded from " + source +
        (takenNow.empty() ? ", nothing changed that takes effect now" : "; now in effect: " + takenNow));
    return true;
}

void SettingsReload::WatchHangups() {
    if (!watcher.joinable())
        watcher = std::thread([this] { Watch(); });
}

void SettingsReload::Watch() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    timespec wait{0, 200 * 1000 * 1000};
    while (!done) {
        // The wait times out after 200 ms so the loop can see done; the destructor's join may take
        // about that long.
        if (sigtimedwait(&set, nullptr, &wait) != SIGHUP)
            continue;
        // Under systemd (Type=notify) the unit shows as reloading meanwhile.
        sd_notify(0, "RELOADING=1");
        Apply();
        // Sent after a refused reload too, since the old settings still serve.
        sd_notify(0, "READY=1");
    }
}

} // namespace pixora::server
