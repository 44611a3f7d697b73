/*
 * Gathers the server's counts into one Prometheus page each time it is asked for. Write goes from
 * the request metrics through single figures to the database, the maps and the process, appending
 * to one MetricsText whose text it hands over at the end. The counts live in the objects that
 * Sources points to, and nothing is kept here between two requests.
 */
#include "server/http/MetricsRoutes.h"

#include "server/http/MetricsText.h"
#include "server/http/ProcessStats.h"
#include "server/store/Store.h"

namespace pixora::server {
namespace {

// For a family with a single sample without labels; a family with labels writes its header once
// and then a sample per map, as WriteMaps does.
void Counter(MetricsText& out, std::string_view name, std::string_view help, double value) {
    out.Family(name, "counter", help);
    out.Sample(name, value);
}

void Gauge(MetricsText& out, std::string_view name, std::string_view help, double value) {
    out.Family(name, "gauge", help);
    out.Sample(name, value);
}

// Both families walk one list of maps read at the start, so a map made meanwhile shows in neither.
void WriteMaps(MetricsText& out, RouteSupport& s) {
    const double now = s.game.Now();
    const std::vector<GameMap> maps = s.game.maps.List();
    out.Family("pixora_players_online", "gauge", "Players seen on an open map within the online window.");
    // Closed maps get no sample at all rather than a zero.
    for (const GameMap& map : maps)
        if (map.IsOpenAt(now)) {
            // The window reaches back from the one clock value taken above: at 1000 with
            // onlineSeconds at 60, the count is asked from 940 on.
            const int online =
                s.game.context.presence.CountOnMap(map.id, now - s.game.Settings().presence.onlineSeconds);
            out.Sample("pixora_players_online", {{"map_id", std::to_string(map.id)}, {"map", map.name}},
                       online);
        }
    out.Family("pixora_map_minings_started_total", "counter", "Minings started on a map by this process.");
    // Closed maps are included here, so a map's total does not vanish when it closes. A map
    // without a mining started by this process is left out.
    for (const GameMap& map : maps)
        if (const uint64_t started = s.tally.StartedOn(map.id))
            out.Sample("pixora_map_minings_started_total",
                       {{"map_id", std::to_string(map.id)}, {"map", map.name}}, static_cast<double>(started));
}

void WriteProcess(MetricsText& out) {
    // When the figures cannot be read, the whole group is missing from the page, instead of zeros
    // that would look like a restart.
    const std::optional<ProcessStats> process = ProcessStats::Read();
    if (!process)
        return;
    Counter(out, "process_cpu_seconds_total", "User and system CPU time spent, in seconds.",
            process->cpuSeconds);
    Gauge(out, "process_resident_memory_bytes", "Resident memory size, in bytes.",
          static_cast<double>(process->residentBytes));
    Gauge(out, "process_open_fds", "Open file descriptors.", static_cast<double>(process->openDescriptors));
    // The limit is written only when it is above zero, so a graph of use against limit never
    // divides by zero.
    if (process->maxDescriptors > 0)
        Gauge(out, "process_max_fds", "The most file descriptors the process may open.",
              static_cast<double>(process->maxDescriptors));
    Gauge(out, "process_start_time_seconds", "Start time of the process since the Unix epoch, in seconds.",
          process->startTimeSeconds);
}

} // namespace

std::string MetricsRoutes::Write(const Sources& sources) {
    MetricsText out;
    RouteSupport& s = sources.support;
    // The request metrics write their own families straight into the same text, so their names
    // must not be repeated below.
    sources.requests.Write(out);
    Gauge(out, "pixora_open_connections", "Client connections open.",
          static_cast<double>(sources.openConnections()));
    Gauge(out, "pixora_event_streams", "Live-map event streams open.",
          static_cast<double>(s.events.Streams()));
    // Taken from the request metrics as the 401 answers of the sign-in route; there is no separate
    // count to keep in step. The route name in Sources must match the one the requests are counted
    // under.
    Counter(out, "pixora_sign_in_failures_total", "Sign-ins refused for a wrong name or password.",
            static_cast<double>(sources.requests.Count(sources.signInRoute, 401)));
    Counter(out, "pixora_limits_hit_total",
            "Requests refused by a limit: failed sign-ins, registrations, the jam bonus, analytics.",
            static_cast<double>(sources.requests.CountOfStatus(429)));
    Counter(out, "pixora_idempotent_replays_total",
            "Repeats of a request answered with its first answer instead of being applied again.",
            static_cast<double>(sources.replays()));
    Counter(out, "pixora_minings_started_total", "Minings started.",
            static_cast<double>(s.tally.StartedInAll()));
    Counter(out, "pixora_minings_settled_total", "Minings started here and seen settled.",
            static_cast<double>(s.endings.Settled()));
    Counter(out, "pixora_fruits_taken_total", "Fruit cells taken.",
            static_cast<double>(s.tally.FruitsTaken()));
    Store& store = s.game.context.store;
    const StoreStats& db = store.Stats();
    // Relaxed loads are enough because each figure stands alone; figures on one page may differ by
    // the work done between two loads.
    Counter(out, "pixora_db_transactions_total", "Database transactions begun.",
            static_cast<double>(db.transactions.load(std::memory_order_relaxed)));
    Counter(out, "pixora_db_retries_total",
            "Transactions that lost a race on a shared database and ran again.",
            static_cast<double>(db.retries.load(std::memory_order_relaxed)));
    Counter(
        out, "pixora_db_pool_misses_total",
        "Database connections opened because none was idle in the pool (the pool grows instead of waiting).",
        static_cast<double>(db.poolMisses.load(std::memory_order_relaxed)));
    Gauge(out, "pixora_db_pool_idle_connections", "Database connections idle in the pool.",
          static_cast<double>(store.IdleConnections()));
    WriteMaps(out, s);
    WriteProcess(out);
    return out.Take();
}

void MetricsRoutes::Add(ApiRouter& router, Sources sources) {
    // The handler owns its copy of Sources, but the request metrics and the route support inside
    // are references and must live as long as the router.
    router.Add(metricsPath, false, [sources = std::move(sources)](const ApiRequest&, ApiResponse& res) {
        res.status = 200;
        res.set_content(Write(sources), MetricsText::contentType);
    });
}

} // namespace pixora::server
