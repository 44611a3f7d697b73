/*
 * Serves the web console: static files from a folder, a generated table of game paths, and JSON
 * answers about maps and minings for developers. Add registers it all; each route that reports on
 * or seeds the game first calls Developer, which has the refusal written when it returns false.
 * File requests pass through ServeFile, where TypeOf both picks the content type and decides which
 * names are served. The JSON is put together by hand, with Quoted for map names and paths.
 */
#include "server/http/ConsoleRoutes.h"

#include "engine/prefs/AtomicFile.h"
#include "protocol/records/UserIdBody.h"
#include "server/http/Reply.h"
#include "server/store/Store.h"

#include <algorithm>

namespace pixora::server {
namespace {

constexpr size_t maxFileBytes = 4 * 1024 * 1024;

// The console's files load only from this server, run no inline script and
// are never framed by another site.
void Harden(ApiResponse& res) {
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    // The nosniff value holds browsers to the declared type, and no-cache makes them ask again
    // before using a stored copy, so a changed file shows up on the next load.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
}

void ServeFile(const std::filesystem::path& dir, std::string_view name, ApiResponse& res) {
    // Comes before the path is built: a name with a separator or a leading dot gets no type, so
    // what is joined to dir is an entry directly inside it.
    const std::string_view type = ConsoleRoutes::TypeOf(name);
    if (type.empty())
        return Reply::Fail(res, 404, "Not Found");
    AtomicFile::ReadResult read = AtomicFile::Read(dir / std::string(name), maxFileBytes);
    if (read.status != AtomicFile::ReadStatus::Ok)
        return Reply::Fail(res, 404, "Not Found");
    res.status = 200;
    res.set_content(std::move(read.bytes), type);
    Harden(res);
}

// The signed-in developer, or the refusal answered.
bool Developer(RouteSupport& s, const ApiRequest& req, ApiResponse& res) {
    std::optional<int> user = s.Authenticate(req, res);
    if (!user)
        return false;
    // The flag is looked up in the store on each request. A user without a player record counts as
    // no developer.
    const bool dev = s.game.context.store.ReadOne([&](StoreSession& session) {
        std::optional<Player> player = session.users.Find(*user);
        return player && player->dev;
    });
    if (!dev)
        Reply::Fail(res, 403, "Only developers can use the console");
    return dev;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string MapsJson(RouteSupport& s) {
    const double now = s.game.Now();
    std::string json = "{\"now\":" + std::to_string(static_cast<int64_t>(now)) + ",\"maps\":[";
    bool first = true;
    for (const GameMap& map : s.game.maps.List()) {
        const bool open = map.IsOpenAt(now);
        const RewardRule* aur = map.RuleByCode(RewardRule::aurCode);
        const RewardRule* lucky = map.RuleByCode(RewardRule::luckyCode);
        // The cutoff passed is now less onlineSeconds, so 940 for a now of 1000 and 60 seconds.
        // Maps that are not open report 0 without asking.
        const int online =
            open ? s.game.context.presence.CountOnMap(map.id, now - s.game.Settings().presence.onlineSeconds)
                 : 0;
        json += first ? "" : ",";
        first = false;
        json += "{\"id\":" + std::to_string(map.id) + ",\"name\":" + Quoted(map.name) +
                ",\"x_size\":" + std::to_string(map.xSize) + ",\"y_size\":" + std::to_string(map.ySize) +
                ",\"state\":\"" +
                (open         ? "open"
                 : map.active ? "upcoming"
                              : "inactive") +
                "\",\"players_online\":" + std::to_string(online) +
                ",\"aur_left\":" + std::to_string(aur ? aur->left : 0) +
                ",\"lucky_left\":" + std::to_string(lucky ? lucky->left : 0) + ",\"minings_per_minute\":[";
        const std::vector<uint32_t> perMinute = s.tally.PerMinute(map.id, now);
        for (size_t i = 0; i < perMinute.size(); ++i)
            json += (i ? "," : "") + std::to_string(perMinute[i]);
        json += "]}";
    }
    return json + "]}";
}

std::string MiningsJson(RouteSupport& s, int userId) {
    const double now = s.game.Now();
    const std::vector<Mining> minings =
        s.game.context.store.ReadOne([&](StoreSession& session) { return session.pixels.Unsettled(userId); });
    std::string json = "{\"user_id\":" + std::to_string(userId) + ",\"minings\":[";
    for (size_t i = 0; i < minings.size(); ++i) {
        const Mining& m = minings[i];
        const Mining::Phase phase = m.PhaseAt(now);
        // The time left is cut to whole seconds and never negative: 2.6 gives 2, and a mining past
        // its end gives 0.
        json += std::string(i ? "," : "") + "{\"map_id\":" + std::to_string(m.mapId) +
                ",\"x\":" + std::to_string(m.x) + ",\"y\":" + std::to_string(m.y) + ",\"state\":\"" +
                (phase == Mining::Phase::Queued    ? "queued"
                 : phase == Mining::Phase::Running ? "running"
                                                   : "ended") +
                "\",\"seconds_left\":" + std::to_string(static_cast<int64_t>(std::max(0.0, m.endsAt - now))) +
                "}";
    }
    return json + "]}";
}

} // namespace

std::string_view ConsoleRoutes::TypeOf(std::string_view name) {
    // Letters must be lower case: "app.min.js" passes, "App.js" and "a/b.js" do not, and
    // "app.js.map" fails further down for its ending.
    const bool plain =
        !name.empty() && name.size() <= 64 && name.front() != '.' &&
        std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        });
    if (!plain)
        return {};
    if (name.ends_with(".html"))
        return "text/html; charset=utf-8";
    if (name.ends_with(".css"))
        return "text/css; charset=utf-8";
    if (name.ends_with(".js"))
        return "text/javascript; charset=utf-8";
    if (name.ends_with(".svg"))
        return "image/svg+xml";
    return {};
}

void ConsoleRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s,
                        const std::filesystem::path& dir) {
    const std::pair<const char*, Endpoint> used[] = {
        {"login", Endpoint::Login},          {"map", Endpoint::Map},
        {"map_create", Endpoint::MapCreate}, {"map_deactivate", Endpoint::MapDeactivate},
        {"fetch_user", Endpoint::FetchUser}, {"map_events", Endpoint::MapEvents},
    };
    std::string paths = "{";
    // A size over 1 means something already follows the opening brace, so a comma is due.
    for (const auto& [name, endpoint] : used)
        paths += std::string(paths.size() > 1 ? "," : "") + "\"" + name +
                 "\":" + Quoted(endpoints.PathOf(endpoint));
    paths += "}";
    // The text is built once and copied into the handler. As an exact path it wins over the folder
    // route below, so a file of that name in dir is not reached.
    router.Add(std::string(folder) + "endpoints.json", false, [paths](const ApiRequest&, ApiResponse& res) {
        Reply::Json(res, 200, paths);
        Harden(res);
    });
    // AddFolder does not match the bare prefix, so the index page needs a route of its own.
    router.Add(folder, false,
               [dir](const ApiRequest&, ApiResponse& res) { ServeFile(dir, "index.html", res); });
    router.AddFolder(folder, [dir](const ApiRequest& req, ApiResponse& res) {
        ServeFile(dir, std::string_view(req.path).substr(std::string_view(folder).size()), res);
    });
    // This handler and the two after it hold s by reference, so it must outlive the router's use
    // of them.
    router.Add(mapsPath, true, [&s](const ApiRequest& req, ApiResponse& res) {
        if (Developer(s, req, res))
            Reply::Json(res, 200, MapsJson(s));
    });
    router.Add(playerPath, true, [&s](const ApiRequest& req, ApiResponse& res) {
        if (!Developer(s, req, res))
            return;
        UserIdBody asked;
        if (!RouteSupport::ReadBody(req, res, asked))
            return;
        Reply::Json(res, 200, MiningsJson(s, asked.user_id));
    });
    router.Add(seedPath, true, [&s](const ApiRequest& req, ApiResponse& res) {
        if (Developer(s, req, res))
            Reply::Json(res, 200, "{\"made\":" + std::to_string(s.game.maps.SeedIfEmpty()) + "}");
    });
}

} // namespace pixora::server
