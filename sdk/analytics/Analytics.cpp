/*
 * Turns ad, resource and timer calls into event records and hands each to three places: the
 * bounded file, the upload queue and a short in-memory history. The public event methods and the
 * timer methods fill a record from NewEvent and pass it to Record, the one place that stores it.
 * Timers live in a map by name and are measured with clock.Time(), while the event's own time
 * stamp comes from clock.UtcNow(). Sending happens later, when Poll gives the uploader its turn.
 */
#include "sdk/analytics/Analytics.h"

#include "engine/Clock.h"
#include "engine/Config.h"
#include "engine/Log.h"
#include "protocol/records/RecordJson.h"

#include <algorithm>

namespace pixora {

Analytics::Settings Analytics::Settings::FromConfig(const Config& config,
                                                    const std::filesystem::path& dataDirectory) {
    Settings settings;
    if (!dataDirectory.empty())
        settings.directory = dataDirectory / "analytics";
    // The limits are clamped while still signed, since a negative setting cast to an unsigned type
    // would become a huge limit. A setting of -1 gives 4096 here.
    int64_t maxBytes = config.GetInt("analytics.max_file_bytes", 1024 * 1024);
    settings.maxFileBytes = static_cast<uint64_t>(std::max<int64_t>(4096, maxBytes));
    settings.upload.url = config.GetString("analytics.url");
    settings.upload.batchSize =
        static_cast<size_t>(std::max<int64_t>(1, config.GetInt("analytics.batch_size", 50)));
    settings.upload.batchSeconds = std::max(1.0, config.GetDouble("analytics.batch_seconds", 30.0));
    settings.upload.maxQueued =
        static_cast<size_t>(std::max<int64_t>(1, config.GetInt("analytics.max_queued", 2000)));
    // An empty address passes without a warning, as it simply means no upload. Clearing a refused
    // one makes the uploader's Enabled() false, while recording to the file goes on.
    if (!settings.upload.url.empty() && !settings.upload.url.starts_with("http://") &&
        !settings.upload.url.starts_with("https://")) {
        Log::Warning("Settings: analytics.url is no http:// or https:// address; events are not sent");
        settings.upload.url.clear();
    }
    return settings;
}

Analytics::Analytics(const Clock& clock, HttpTransport* transport, Settings settings)
    : clock(clock), file(settings.directory, settings.maxFileBytes),
      uploader(clock, transport, std::move(settings.upload)) {}

void Analytics::Initialize() {
    // Only the first call logs. With an empty directory the path is the bare file name, which has
    // no parent, so the line says "memory".
    if (!initialized)
        Log::Info(std::string("Analytics: recording to ") +
                  (file.Path().has_parent_path() ? file.Path().string() : "memory") +
                  (uploader.Enabled() ? ", sent in batches" : ""));
    initialized = true;
}

void Analytics::SetCustomUserId(std::string id) {
    customUserId = std::move(id);
}

AnalyticsEvent Analytics::NewEvent(std::string_view kind) const {
    AnalyticsEvent event;
    event.kind = kind;
    event.user_id = customUserId;
    event.time = clock.UtcNow();
    return event;
}

void Analytics::Record(AnalyticsEvent event) {
    // The order matters: the file reads the line before it is moved into the uploader, and the
    // event is moved into the history only after it was written as JSON.
    std::string line = RecordJson::Write(event);
    file.Append(line);
    uploader.Add(std::move(line));
    recent.push_back(std::move(event));
    if (recent.size() > recentCount)
        recent.pop_front();
}

void Analytics::TimerEvent(std::string_view action, std::string_view name, double seconds) {
    AnalyticsEvent event = NewEvent("timer");
    event.action = action;
    event.name = name;
    event.duration = seconds;
    Record(std::move(event));
}

void Analytics::StartTimer(std::string_view name) {
    // Restarting a known name discards its earlier time and pause state without a "stop" event.
    timers.insert_or_assign(std::string(name), Timer{clock.Time(), 0.0, false});
    TimerEvent("start", name);
}

double Analytics::StopTimer(std::string_view name) {
    auto it = timers.find(name);
    if (it == timers.end())
        return 0.0;
    const Timer& timer = it->second;
    // Started at 10, paused at 14, resumed at 20 and stopped at 23, a timer gives 4 + (23 - 20) =
    // 7 seconds. The sum is taken before the erase, which invalidates the reference.
    double seconds = timer.ranBefore + (timer.paused ? 0.0 : clock.Time() - timer.startedAt);
    timers.erase(it);
    TimerEvent("stop", name, seconds);
    return seconds;
}

void Analytics::PauseTimer(std::string_view name) {
    auto it = timers.find(name);
    if (it == timers.end() || it->second.paused)
        return;
    // Banks the stretch since the last start or resume; the early return keeps a second pause from
    // counting it twice.
    it->second.ranBefore += clock.Time() - it->second.startedAt;
    it->second.paused = true;
    TimerEvent("pause", name);
}

void Analytics::ResumeTimer(std::string_view name) {
    auto it = timers.find(name);
    if (it == timers.end() || !it->second.paused)
        return;
    // A fresh start point leaves the paused gap out of the total.
    it->second.startedAt = clock.Time();
    it->second.paused = false;
    TimerEvent("resume", name);
}

bool Analytics::TimerRunning(std::string_view name) const {
    auto it = timers.find(name);
    return it != timers.end() && !it->second.paused;
}

bool Analytics::TimerPaused(std::string_view name) const {
    auto it = timers.find(name);
    return it != timers.end() && it->second.paused;
}

void Analytics::AdEvent(AdAction action, AdKind kind, std::string_view network,
                        std::optional<std::string_view> placement, std::optional<double> duration) {
    AnalyticsEvent event = NewEvent("ad");
    event.action = AdActionName(action);
    event.ad_type = AdKindName(kind);
    event.network = network;
    // Without a value, placement and duration keep the record's defaults.
    if (placement)
        event.placement = *placement;
    if (duration)
        event.duration = *duration;
    Record(std::move(event));
}

void Analytics::ResourceEvent(ResourceFlow flow, std::string_view currency, int32_t amount,
                              std::string_view itemType, std::string_view itemId) {
    AnalyticsEvent event = NewEvent("resource");
    event.flow = ResourceFlowName(flow);
    event.currency = currency;
    event.amount = amount;
    event.item_type = itemType;
    event.item_id = itemId;
    Record(std::move(event));
}

} // namespace pixora
