#pragma once

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "tests/support/ConnectedWorld.h"
#include "ui/UiUtils.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// The map part of the game scene on a connected headless world: the shared
// UI, a WebSystem (player 7 on map 5) and the map area as the game scene
// builds it, against a scripted server that answers with a 3 x 2 map.
class MapWorld : public ConnectedWorld {
public:
    static constexpr int playerId = 7;
    static constexpr int mapNumber = 5;

    MapWorld() {
        Server().Script("/mined_pixels", {ScriptedServer::Json(200, R"({"pixels":[]})")});
        Server().Script("/sync", {ScriptedServer::Json(200, SyncJson())});
        Server().Script("/map", {ScriptedServer::Json(200, MapJson(3, 2, "1|0|2|1|1|1"))});
        World().LoadScene("GameScene", [this](Scene& scene) {
            GameObject& root = scene.Root();
            web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
            mapArea = UiFactory::Place(root, "MapArea", {0, 176, 540, 784});
            UiUtils* ui = SharedUi::Build(root, Services(), false, 0.0f);
            MapSceneBuilder::Build(*mapArea, *ui, Services(), *web);
            web->userId = playerId;
            web->mapId = mapNumber;
            web->random.Seed(1);
        });
    }

    static std::string MapJson(int ySize, int xSize, const std::string& data, int id = mapNumber) {
        return ConnectedWorld::MapJson(id, ySize, xSize, data);
    }
    // A complete sync answer; onMap puts the player's mining pixel at (x, y),
    // started at `finish` (a UTC second).
    static std::string SyncJson(std::string_view online = "3", bool onMap = false, int x = 0, int y = 0,
                                long long finish = 0) {
        return std::string("{\"mining_pixel\":{\"x\":") + std::to_string(x) + ",\"y\":" + std::to_string(y) +
               ",\"user_id\":7,\"mining\":true,\"finish\":" + std::to_string(finish) +
               "},\"map_data\":\"1|1\"," +
               "\"map_rewards\":{\"coin_aur\":{\"defined\":10,\"left\":4},\"coin_lucky\":{\"defined\":5," +
               "\"left\":2},\"fruit\":{\"defined\":0,\"left\":0}},\"user_rewards\":{\"jam\":8,\"fruit\":6}," +
               "\"users_online\":\"" + std::string(online) + "\",\"mining_pixel_on_current_map\":\"" +
               (onMap ? "true" : "false") +
               "\",\"users_on_current_map\":[],\"user_position\":{\"map_pos\":[]}}";
    }
    static MinePixelData Pixel(int x, int y, int userId, bool mining, bool queued = false,
                               double finish = 0.0, std::string reward = {}, int quantity = 0) {
        MinePixelData p;
        p.x = x;
        p.y = y;
        p.user_id = userId;
        p.mining = mining;
        p.queued = queued;
        p.finish = finish;
        p.id = 100 + x * 10 + y;
        if (!reward.empty())
            p.content = ContentRewards{PixelRewards{1, std::move(reward), "", 0, 0, 0, 0}, quantity};
        return p;
    }
    static std::string PixelsJson(const std::vector<MinePixelData>& pixels) {
        return RecordJson::Write(MinedPixelsOnMap{pixels});
    }

    // Builds the grid from a map string without the server (the hub's own
    // requests still go to the scripted server).
    void Build(int ySize, int xSize, const std::string& data) {
        web->loadedMap.mapY_size = ySize;
        web->loadedMap.mapX_size = xSize;
        web->loadedMap.mapData = data;
        web->InstantiateMapBlocks();
    }
    MapBlock& Cell(int x, int y) {
        MapBlock* cell = web->GetPixelData(x, y);
        if (!cell)
            throw std::logic_error("no cell there");
        return *cell;
    }
    using ConnectedWorld::Shown;
    // Whether a cell part is shown (a part never built is hidden).
    bool Shown(MapBlock& cell, const MapBlockLayout::Part& part) { return cell.IsPartShown(part); }
    double Now() { return World().GetEngine().GetClock().UtcNow(); }

    WebSystem* web = nullptr;
    GameObject* mapArea = nullptr;
};

} // namespace pixora
