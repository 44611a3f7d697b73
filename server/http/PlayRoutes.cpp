/*
 * Registers the handlers of play itself: sync, mining, reading pixels, cutting mining time, and
 * the energy rewards. A handler authenticates, reads the body, calls a game service and answers
 * from its outcome. What other players should see is passed on only after the service succeeded:
 * steps and minings go to the event hub, and a mining's end goes to the end watch, which announces
 * it later. The pixel list also passes through a cache of settled text.
 */
#include "server/http/PlayRoutes.h"

#include "protocol/records/JamTimerJSON.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/MineTimerBody.h"
#include "protocol/records/MinedPixelsBody.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/MinedPixelsSinceBody.h"
#include "protocol/records/PixelBodyGet.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/SyncDataPlayersBody.h"
#include "protocol/records/SyncDataVersionBody.h"
#include "protocol/records/UserIdBody.h"
#include "server/game/ChangeTokens.h"
#include "server/http/MinedPixelsCache.h"
#include "server/http/RecordBuilder.h"
#include "server/http/SyncAnswerWriter.h"

#include <memory>

namespace pixora::server {
namespace {

using Req = const ApiRequest&;
using Res = ApiResponse&;

// Uses the clock value taken with the view, so the record fits the state that was read.
MinePixelData PixelRecord(const MiningService::PixelView& view) {
    return RecordBuilder::Pixel(view.mining, view.map, view.now);
}

// A body of the older form, or of the extended one when it carries `key`
// (read strictly as that form: every key of it must be there).
template <class Extended, class Base>
bool ReadEither(Req req, Res res, std::string_view key, Base& base, std::optional<Extended>& extended) {
    // The presence of the key alone picks the form. The extended body is put in place before it is
    // read, so it is filled even when reading fails; callers must look at the result first.
    if (!RequestBody::HasKey(RouteSupport::Body(req), key))
        return RouteSupport::ReadBody(req, res, base);
    return RouteSupport::ReadBody(req, res, extended.emplace());
}

// A fruit taken turns its cell to soil at once; a mining is announced with
// its pixel record (as mined_pixels lists it), and again when it is settled.
void PublishMine(RouteSupport& s, int userId, const MiningService::PixelView& view) {
    const Mining& mining = view.mining;
    // A view that comes back settled had nothing left to wait for. With a quantity above zero it
    // counts as a fruit; with none, nothing is counted or published.
    if (mining.settled) {
        if (mining.quantity > 0) {
            s.tally.FruitTaken();
            s.events.Fruit(mining.mapId, userId, mining.x, mining.y);
        }
        return;
    }
    // The start is given to the hub before the end is watched, so the watch's thread cannot
    // announce the end of a very short mining ahead of its start.
    s.tally.Started(mining.mapId, s.game.Now());
    s.events.MiningEvent(mining, view.map, view.now);
    s.endings.Watch(mining.mapId, mining.x, mining.y, mining.endsAt);
}

} // namespace

void PlayRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    AddMining(router, endpoints, s);
    AddEnergy(router, endpoints, s);

    // One writer serves all syncs. It is held by shared pointer because the handler lives on after
    // Add returns.
    auto answers = std::make_shared<SyncAnswerWriter>(s.mapTexts);
    router.Add(endpoints.PathOf(Endpoint::Sync), true, [&s, answers](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        SyncDataBody body;
        std::optional<SyncDataVersionBody> withVersion;
        std::optional<SyncDataPlayersBody> withPlayers;
        if (!user)
            return;
        // The form with the most keys is tested first, since it also carries map_version and would
        // otherwise be read as the smaller form. Each larger form is then folded into the next
        // smaller one, so the code below needs only `body` for the position.
        if (RequestBody::HasKey(RouteSupport::Body(req), "players_version")) {
            if (!RouteSupport::ReadBody(req, res, withPlayers.emplace()))
                return;
            withVersion = SyncDataVersionBody{withPlayers->map_id, withPlayers->map_x, withPlayers->map_y,
                                              withPlayers->map_version};
        } else if (!ReadEither(req, res, "map_version", body, withVersion)) {
            return;
        }
        if (withVersion)
            body = SyncDataBody{withVersion->map_id, withVersion->map_x, withVersion->map_y};
        Outcome<SyncService::SyncView> synced = s.game.sync.Sync(*user, body.map_id, body.map_x, body.map_y);
        if (!synced.Ok())
            return Reply::Error(res, synced.Error());
        // A sync at 0, 0 publishes no step, while 0, 5 does. A refused sync has already returned,
        // so the streams never show a step the game did not accept.
        if (body.map_x != 0 || body.map_y != 0)
            s.events.Step(body.map_id, *user, body.map_x, body.map_y);
        Reply::Parts(res, 200,
                     answers->Write(synced.Value(), withVersion ? withVersion->map_version : "",
                                    withPlayers ? withPlayers->players_version : ""));
    });
}

void PlayRoutes::AddMining(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    router.Add(endpoints.PathOf(Endpoint::MinePixel), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MinePixelBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body) ||
            !RouteSupport::RequireSelf(body.user_id, *user, res))
            return;
        Outcome<MiningService::PixelView> mined = s.game.mining.Mine(*user, body.map_id, body.x, body.y);
        // Published only for a mining that succeeded; the answer below is written either way, as a
        // record or as the error.
        if (mined.Ok())
            PublishMine(s, *user, mined.Value());
        RouteSupport::Answer(res, mined, PixelRecord);
    });

    router.Add(endpoints.PathOf(Endpoint::GetPixel), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        PixelBodyGet body;
        if (!user || !RouteSupport::ReadBody(req, res, body))
            return;
        // A look at a pixel publishes nothing and starts no watch, whatever state the pixel is in.
        RouteSupport::Answer(res, s.game.mining.GetPixel(body.map_id, body.x, body.y), PixelRecord);
    });

    router.Add(endpoints.PathOf(Endpoint::MinedPixels), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MinedPixelsBody body;
        std::optional<MinedPixelsSinceBody> since;
        if (!user || !ReadEither(req, res, "since", body, since))
            return;
        // What this process holds of the map's settled pixels is brought up
        // to the version read; only the pixels in mining are written anew.
        const int mapId = since ? since->map_id : body.map_id;
        // The shards of the held entry tell the service what this process already has; without an
        // entry the null pointer asks for everything.
        std::shared_ptr<const MinedPixelsCache::Entry> held = s.minedPixels.Latest(mapId);
        Outcome<MiningService::MapPixels> found =
            s.game.mining.MinedPixels(mapId, held ? &held->shards : nullptr);
        if (!found.Ok())
            return Reply::Error(res, found.Error());
        const MiningService::MapPixels& pixels = found.Value();
        // This must be the same entry whose shards were passed above. A second call to Latest
        // could return a newer one, which the pixels just read would not fit.
        std::shared_ptr<const MinedPixelsCache::Entry> settled = s.minedPixels.Extend(mapId, held, pixels);
        MinedPixelsOnMap answer;
        // The version sent is worked out from the minings still unsettled and the clock; it is not
        // the version number the cache compares.
        answer.version = ChangeTokens::PixelsVersion(
            mapId, ChangeTokens::PixelsCompleteUpTo(pixels.unsettled, pixels.now));
        // A `since` that yields no moment is not an error: the full list is sent.
        std::optional<double> from =
            since ? ChangeTokens::PixelsSince(since->since, mapId, pixels.now) : std::nullopt;
        // Echoed only when it was used, so a client can tell a partial list, to be merged, from a
        // full one.
        if (from)
            answer.since = since->since;
        // The record is written with an empty pixels list, and the parts take that list's place.
        Reply::Parts(res, 200,
                     Reply::Splice(RecordJson::Write(answer),
                                   {{"pixels", "[]", MinedPixelsCache::Parts(*settled, pixels, from)}}));
    });

    router.Add(endpoints.PathOf(Endpoint::ReduceTimer), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MineTimerBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body) ||
            !RouteSupport::RequireSelf(body.user_id, *user, res))
            return;
        Outcome<MiningService::Reduced> reduced = s.game.mining.Reduce(*user, body.seconds);
        // Each mining whose end moved is watched anew. If one went from 500 to 480 and kept its
        // old watch, the streams would hear of its end some 20 game seconds late.
        if (reduced.Ok())
            for (const Mining& mining : reduced.Value().changed)
                s.endings.Watch(mining.mapId, mining.x, mining.y, mining.endsAt);
        RouteSupport::Answer(res, reduced, PixelRecord);
    });
}

void PlayRoutes::AddEnergy(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    // Captures nothing, so the handlers can keep their own copies after this function returns.
    auto rewards = [](const Counters& c) { return RecordBuilder::Rewards(c); };

    router.Add(
        endpoints.PathOf(Endpoint::Rewards), true,
        [&s, rewards](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            UserIdBody body;
            if (!user || !RouteSupport::ReadBody(req, res, body) ||
                !RouteSupport::RequireSelf(body.user_id, *user, res))
                return;
            // The id handed to the service is the authenticated one; the body's id serves only for
            // the check above.
            RouteSupport::Answer(res, s.game.energy.Rewards(*user), rewards);
        },
        ApiRouter::Lane::Read);

    // Answers with the same record as the rewards, but is not put on the Read lane like the
    // handlers before and after it.
    router.Add(endpoints.PathOf(Endpoint::JamBonus), true, [&s, rewards](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        UserIdBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body) ||
            !RouteSupport::RequireSelf(body.user_id, *user, res))
            return;
        RouteSupport::Answer(res, s.game.energy.JamBonus(*user), rewards);
    });

    // No body is read, so there is no user id to compare; the timer is that of the authenticated
    // user.
    router.Add(
        endpoints.PathOf(Endpoint::JamTimer), false,
        [&s](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            if (!user)
                return;
            RouteSupport::Answer(res, s.game.energy.JamTimer(*user), [](const std::string& text) {
                JamTimerJSON answer;
                answer.timer = text;
                return answer;
            });
        },
        ApiRouter::Lane::Read);
}

} // namespace pixora::server
