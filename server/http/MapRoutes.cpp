/*
 * Registers the handlers for the map endpoints: one map in full, the list, creation, deactivation
 * and subscription. A handler first authenticates the caller and reads the body, then calls the
 * map service and turns its outcome into a protocol record or an error. The two map views share
 * the builder that measures a map against the game clock. The handlers hold the route support by
 * reference, so it must outlive the router.
 */
#include "server/http/MapRoutes.h"

#include "protocol/records/CreateMapBody.h"
#include "protocol/records/FlagText.h"
#include "protocol/records/MapDataBody.h"
#include "protocol/records/MapDeleteId.h"
#include "protocol/records/MapListData.h"
#include "protocol/records/Maps.h"
#include "protocol/records/MapsListBody.h"
#include "server/http/RecordBuilder.h"

namespace pixora::server {

void MapRoutes::Add(ApiRouter& router, const EndpointTable& endpoints, RouteSupport& s) {
    using Req = const ApiRequest&;
    using Res = ApiResponse&;

    router.Add(endpoints.PathOf(Endpoint::Map), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MapDataBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body))
            return;
        double now = s.game.Now();
        Outcome<MapService::MapView> found = s.game.maps.FullMap(body.map_id);
        if (!found.Ok())
            return Reply::Error(res, found.Error());
        // The join is recorded only once the map was found, so a refused request leaves none
        // behind.
        s.game.maps.RecordJoin(*user, body.map_id);
        const MapService::MapView& view = found.Value();
        // The record is written with an empty data string, and the map's cached text pieces are
        // spliced in at that place, so the long cell text never passes through the JSON writer.
        Reply::Parts(res, 200,
                     Reply::Splice(RecordJson::Write(RecordBuilder::Map(view.map, now, nullptr)),
                                   {{"data", "\"\"", s.mapTexts.PiecesOf(view.map.id, view.cells)}}));
    });

    // This handler records no join, unlike the full map above, and is put on the Read lane.
    router.Add(
        endpoints.PathOf(Endpoint::Maps), true,
        [&s](Req req, Res res) {
            std::optional<int> user = s.Authenticate(req, res);
            MapsListBody body;
            if (!user || !RouteSupport::ReadBody(req, res, body))
                return;
            if (!FlagText::IsYes(body.status))
                return Reply::Fail(res, 400, "status must be \"true\"");
            double now = s.game.Now();
            Maps answer;
            // One clock value serves the whole list, so two maps in one answer are measured at the
            // same moment.
            for (const GameMap& map : s.game.maps.List())
                answer.maps.push_back(RecordBuilder::Map(map, now, nullptr));
            Reply::Record(res, answer);
        },
        ApiRouter::Lane::Read);

    router.Add(endpoints.PathOf(Endpoint::MapCreate), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        CreateMapBody body;
        if (!user || !RouteSupport::ReadBody(req, res, body))
            return;
        auto made = s.game.maps.Create(*user, body.name, body.x_size, body.y_size, body.users);
        // The answer reuses the request's record type but is filled from the map that Create
        // returned, not from the body.
        RouteSupport::Answer(res, made, [](const GameMap& map) {
            CreateMapBody answer;
            answer.name = map.name;
            answer.x_size = map.xSize;
            answer.y_size = map.ySize;
            answer.users = map.users;
            return answer;
        });
    });

    router.Add(endpoints.PathOf(Endpoint::MapDeactivate), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MapDeleteId body;
        if (!user || !RouteSupport::ReadBody(req, res, body))
            return;
        RouteSupport::Answer(res, s.game.maps.Deactivate(*user, body.map_id), [](int id) {
            MapDeleteId answer;
            answer.map_id = id;
            return answer;
        });
    });

    router.Add(endpoints.PathOf(Endpoint::SubscribeMap), true, [&s](Req req, Res res) {
        std::optional<int> user = s.Authenticate(req, res);
        MapListData body;
        // The order matters: the user must be known and the body read before the two ids can be
        // compared, and the first check that fails ends the request.
        if (!user || !RouteSupport::ReadBody(req, res, body) ||
            !RouteSupport::RequireSelf(body.user_id, *user, res))
            return;
        RouteSupport::Answer(res, s.game.maps.Subscribe(*user, body.map_id), [&](int id) {
            MapListData answer;
            answer.user_id = *user;
            answer.map_id = id;
            return answer;
        });
    });
}

} // namespace pixora::server
