#pragma once

#include "server/http/ApiRouter.h"
#include "server/http/EndpointTable.h"
#include "server/http/RouteSupport.h"

#include <filesystem>

namespace pixora::server {

// The web console: its static files under /console/ (plain HTML, CSS and
// JavaScript, read from `dir` as they are), and the three things it asks that
// the game's routes do not answer, both for developers only (a bearer token
// of a developer account, checked here like every map change):
// - POST /console/maps: each map with its players online, coins left and the
//   minings started in each of the last 60 minutes;
// - POST /console/seed_maps: makes the first maps of a database that has none;
// - POST /console/player {"user_id": N}: the player's minings not yet
//   settled (queued, running, or ended and waiting to be settled).
// Everything else the console does goes through the game's own routes.
class ConsoleRoutes {
public:
    static constexpr const char* folder = "/console/";
    static constexpr const char* mapsPath = "/console/maps";
    static constexpr const char* seedPath = "/console/seed_maps";
    static constexpr const char* playerPath = "/console/player";

    // /console/endpoints.json tells the console the game's paths.
    static void Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& support,
                    const std::filesystem::path& dir);
    // The Content-Type of a console file by its name; empty for a name that
    // is not served (a folder part, a leading dot, another extension).
    static std::string_view TypeOf(std::string_view name);
};

} // namespace pixora::server
