#pragma once

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/http/HttpTransport.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "protocol/EndpointConfig.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "sdk/push/PushNotifications.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/ScriptedServer.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pixora {

// The map part of the game scene on a headless engine against a scripted
// server: the shared UI, a WebSystem (player 7 on map 5) and the map area as
// the game scene builds it. Every answer arrives in the HTTP pass of the frame
// after its request was sent, so simulated time stays exact.
class MapWorld {
public:
    static constexpr int playerId = 7;
    static constexpr int mapNumber = 5;

    MapWorld()
        : transport(world.GetEngine().GetClock()), requests(transport, world.GetEngine().GetClock()),
          endpoints(EndpointConfig::FromConfig(Loaded())),
          services{world.App(), world.Device(), world.Prefs(), world.EncryptedPrefs(),
                   config,      requests,       endpoints,     push,
                   "7"} {
        server.Script("/mined_pixels", {ScriptedServer::Json(200, R"({"pixels":[]})")});
        server.Script("/sync", {ScriptedServer::Json(200, SyncJson())});
        server.Script("/map", {ScriptedServer::Json(200, MapJson(3, 2, "1|0|2|1|1|1"))});
        hook = world.GetEngine().AddFrameHook(FramePhase::Http, [this] { Settle(); });
        world.LoadScene("GameScene", [this](Scene& scene) {
            GameObject& root = scene.Root();
            web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
            mapArea = UiFactory::Place(root, "MapArea", {0, 176, 540, 784});
            UiUtils* ui = SharedUi::Build(root, services, false, 0.0f);
            MapSceneBuilder::Build(*mapArea, *ui, services, *web);
            web->userId = playerId;
            web->mapId = mapNumber;
            web->SeedRandom(1);
        });
    }
    ~MapWorld() { world.GetEngine().RemoveFrameHook(hook); }

    static std::string MapJson(int ySize, int xSize, const std::string& data, int id = mapNumber) {
        return "{\"name\":\"Test map\",\"id\":" + std::to_string(id) +
               ",\"status\":\"true\",\"users\":\"1\"," + "\"y_size\":" + std::to_string(ySize) +
               ",\"x_size\":" + std::to_string(xSize) + ",\"data\":\"" + data + "\"}";
    }
    // A complete sync answer; onMap puts the player's mining pixel at (x, y).
    static std::string SyncJson(std::string_view online = "3", bool onMap = false, int x = 0, int y = 0) {
        return std::string("{\"mining_pixel\":{\"x\":") + std::to_string(x) + ",\"y\":" + std::to_string(y) +
               ",\"user_id\":7,\"mining\":true},\"map_data\":\"1|1\"," +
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
    // Whether a cell part is shown (a part never built is hidden).
    bool Shown(MapBlock& cell, const MapBlockLayout::Part& part) { return cell.IsPartShown(part); }
    double Now() { return world.GetEngine().GetClock().UtcNow(); }
    void Step(double seconds) { world.StepSeconds(seconds); }
    CaptureLogSink& Log() { return world.Log(); }

    HeadlessWorld world;
    ScriptedServer server;
    WebSystem* web = nullptr;
    GameObject* mapArea = nullptr;

private:
    Config& Loaded() {
        config.AddDefaultsFile("config/client.toml");
        config.AddDefaultsFile("config/endpoints.toml");
        config.AddText("[endpoints]\nserver_url = \"" + server.BaseUrl() + "\"\n", "test", true);
        return config;
    }
    void Settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        transport.Poll();
        while (transport.InFlight() > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "a transfer did not finish within 10 s";
                return;
            }
            transport.WaitForActivity(20);
            transport.Poll();
        }
    }

    Config config;
    HttpTransport transport;
    RequestLayer requests;
    EndpointConfig endpoints;
    PushNotifications push;
    SceneServices services;
    int hook = 0;
};

} // namespace pixora
