#pragma once

#include "protocol/records/AnalyticsEvent.h"
#include "sdk/analytics/AnalyticsFile.h"
#include "sdk/analytics/AnalyticsKinds.h"
#include "sdk/analytics/AnalyticsUploader.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pixora {

class Clock;
class Config;
class HttpTransport;

// Our analytics layer. There is no analytics service SDK for this platform:
// every event (ad events, resource events, the named timers) is appended as
// one JSON line (an AnalyticsEvent) to DATA-DIR/analytics/events.jsonl and,
// when an analytics address is set, sent there in batches. Each event carries
// the custom user id set last. One per process, like the service.
class Analytics {
public:
    struct Settings {
        // Where events.jsonl lives; empty keeps nothing on disk.
        std::filesystem::path directory;
        uint64_t maxFileBytes = 1024 * 1024;
        AnalyticsUploader::Settings upload;
        // From the [analytics] settings; dataDirectory is the app's.
        static Settings FromConfig(const Config& config, const std::filesystem::path& dataDirectory);
    };
    static constexpr size_t recentCount = 256;

    Analytics(const Clock& clock, HttpTransport* transport, Settings settings);

    void Initialize();
    bool Initialized() const { return initialized; }
    void SetCustomUserId(std::string id);
    const std::string& CustomUserId() const { return customUserId; }

    // Named timers on the game clock, so they measure what the player saw
    // (in a window the same as the wall clock; in a headless run the
    // simulated seconds). Starting a running timer starts it anew; stopping
    // returns the seconds it ran outside pauses (0 for an unknown name).
    void StartTimer(std::string_view name);
    double StopTimer(std::string_view name);
    void PauseTimer(std::string_view name);
    void ResumeTimer(std::string_view name);
    bool TimerRunning(std::string_view name) const;
    bool TimerPaused(std::string_view name) const;

    void AdEvent(AdAction action, AdKind kind, std::string_view network,
                 std::optional<std::string_view> placement = std::nullopt,
                 std::optional<double> duration = std::nullopt);
    void ResourceEvent(ResourceFlow flow, std::string_view currency, int32_t amount,
                       std::string_view itemType, std::string_view itemId);

    // The frame's turn: sends a batch when one is due.
    void Poll() { uploader.Poll(); }

    // The latest events, oldest first (at most recentCount).
    const std::deque<AnalyticsEvent>& Recent() const { return recent; }
    const AnalyticsFile& File() const { return file; }
    const AnalyticsUploader& Uploader() const { return uploader; }

private:
    struct Timer {
        double startedAt = 0.0;
        double ranBefore = 0.0; // seconds run before the last pause
        bool paused = false;
    };

    AnalyticsEvent NewEvent(std::string_view kind) const;
    void Record(AnalyticsEvent event);
    void TimerEvent(std::string_view action, std::string_view name, double seconds = 0.0);

    const Clock& clock;
    bool initialized = false;
    std::string customUserId;
    std::map<std::string, Timer, std::less<>> timers;
    std::deque<AnalyticsEvent> recent;
    AnalyticsFile file;
    AnalyticsUploader uploader;
};

} // namespace pixora
