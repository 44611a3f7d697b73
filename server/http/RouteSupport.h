#pragma once

#include "server/game/Game.h"
#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"
#include "server/http/MapEventHub.h"
#include "server/http/MapEventRelay.h"
#include "server/http/MapTextCache.h"
#include "server/http/MinedPixelsCache.h"
#include "server/http/MiningEndWatch.h"
#include "server/http/PlayTally.h"
#include "server/http/RegistrationLimiter.h"
#include "server/http/Reply.h"
#include "server/http/RequestBody.h"

#include <memory>
#include <optional>
#include <string_view>

namespace pixora::server {

// What every route needs: the signed-in player from the bearer token, the
// body read into its record, and the rule that a body's acting player is the
// token's player. Each helper answers the refusal itself.
class RouteSupport {
public:
    explicit RouteSupport(Game& game, RegistrationLimiter::Limits registrationLimits = {});

    // The token of an "Authorization: Bearer <token>" header, or empty.
    static std::string_view BearerToken(const ApiRequest& req);
    std::optional<int> Authenticate(const ApiRequest& req, ApiResponse& res);
    static bool RequireSelf(int bodyUserId, int userId, ApiResponse& res);

    template <class R> static bool ReadBody(const ApiRequest& req, ApiResponse& res, R& out) {
        std::optional<std::string> problem = RequestBody::Read(Body(req), out);
        if (problem)
            Reply::Fail(res, 400, *problem);
        return !problem;
    }

    // Answers the value through toRecord, or the refusal.
    template <class T, class F>
    static void Answer(ApiResponse& res, const Outcome<T>& outcome, F&& toRecord) {
        if (!outcome.Ok())
            return Reply::Error(res, outcome.Error());
        Reply::Record(res, toRecord(outcome.Value()));
    }

    Game& game;
    // The map strings of map and sync answers, shared by every connection.
    MapTextCache mapTexts;
    MinedPixelsCache minedPixels;
    RegistrationLimiter registrations;
    // What happens on each map, for its live streams: a busy map's events
    // go out at most every 50 ms (see MapEventHub).
    MapEventHub events{1024, 50};
    // On a shared database, the events of every instance (else none).
    std::unique_ptr<MapEventRelay> relay;
    MiningEndWatch endings{game, events};
    // Minings started, for the metrics and the console.
    PlayTally tally;

    static std::string_view Body(const ApiRequest& req);
};

} // namespace pixora::server
