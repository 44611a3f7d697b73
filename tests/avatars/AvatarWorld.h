#pragma once

#include "avatars/CharacterControl.h"
#include "avatars/CharacterManager.h"
#include "avatars/CharactersManager.h"
#include "avatars/JoystickController.h"
#include "avatars/RealtimeCharacters.h"
#include "avatars/RuntimeCharacterControl.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "map/MapViewManager.h"
#include "map/WebSystem.h"
#include "mining/MapBlock.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SyncDataBody.h"
#include "scenes/AvatarSceneBuilder.h"
#include "scenes/MapSceneBuilder.h"
#include "scenes/MapViewBuilder.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "tests/map/MapWorld.h"
#include "tests/support/ConnectedWorld.h"
#include "ui/UiUtils.h"

#include <string>
#include <vector>

namespace pixora {

// The map area as the game scene builds it (grid, map view, avatars,
// joystick, tutorial) for player 7 on map 5, against a scripted server whose
// sync answers list other players.
class AvatarWorld : public ConnectedWorld {
public:
    static constexpr int playerId = MapWorld::playerId;

    struct Player {
        int id;
        std::vector<UserPosCoordinates> positions;
        std::string name = {};
    };

    explicit AvatarWorld(bool tutorialPassed = true) {
        if (tutorialPassed)
            World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
        Server().Script("/mined_pixels", {ScriptedServer::Json(200, R"({"pixels":[]})")});
        Server().Script("/sync", {ScriptedServer::Json(200, SyncWith({}))});
        Server().Script("/map", {ScriptedServer::Json(200, MapWorld::MapJson(5, 3, Soil(15)))});
        World().LoadScene("GameScene", [this](Scene& scene) {
            GameObject& root = scene.Root();
            web = GameObject::Create("WebSystem", &root)->AddComponent<WebSystem>();
            GameObject* mapArea = UiFactory::Place(root, "MapArea", {0, 176, 540, 784});
            UiUtils* ui = SharedUi::Build(root, Services(), false, 0.0f);
            MapSceneBuilder::Build(*mapArea, *ui, Services(), *web);
            MapViewBuilder::Build(*mapArea, Services(), *web);
            AvatarSceneBuilder::Build(*mapArea, Services());
            web->userId = playerId;
            web->mapId = MapWorld::mapNumber;
            web->random.Seed(1);
        });
        World().StepFrames(1);
        avatar = CharacterControl::Existing();
        joystick = avatar->joystickContr.Get();
        others = RealtimeCharacters::Existing();
        view = MapViewManager::inst();
    }

    static std::string Soil(int cells) {
        std::string data;
        for (int i = 0; i < cells; ++i)
            data += i ? "|1" : "1";
        return data;
    }
    // A sync answer listing players (no own mining, no stored own position).
    static std::string SyncWith(const std::vector<Player>& players) {
        std::string list;
        for (const Player& p : players) {
            UsersOnMap entry{p.id, MapWorld::mapNumber, p.positions, p.name};
            list += (list.empty() ? "" : ",") + RecordJson::Write(entry);
        }
        std::string sync = MapWorld::SyncJson();
        std::string empty = "\"users_on_current_map\":[]";
        sync.replace(sync.find(empty), empty.size(), "\"users_on_current_map\":[" + list + "]");
        return sync;
    }
    // Five positions, the newest (the drawn one) at (x, y).
    static std::vector<UserPosCoordinates> At(int x, int y) {
        return {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {x, y}};
    }

    // Builds a grid of rows x columns from a map string without the server.
    void Build(int rows, int columns, const std::string& data) {
        web->loadedMap.mapX_size = rows;
        web->loadedMap.mapY_size = columns;
        web->loadedMap.mapData = data;
        web->InstantiateMapBlocks();
        World().StepFrames(1);
    }
    // Stands the avatar on a cell (the placement's routine ends after 1 s).
    void Place(int row, int column) {
        avatar->StartPosition(false, row, column);
        Step(1.1);
    }
    // The sync bodies the server received, in order.
    std::vector<SyncDataBody> SyncBodies() {
        std::vector<SyncDataBody> bodies;
        for (const ScriptedServer::Received& r : Server().Requests()) {
            SyncDataBody body;
            if (r.target == "/sync" && RecordJson::Read(r.body, body))
                bodies.push_back(body);
        }
        return bodies;
    }
    // Applies a sync answer now (as the loop would).
    void Sync(const std::vector<Player>& players) {
        Server().Script("/sync", {ScriptedServer::Json(200, SyncWith(players))});
        web->SyncData();
        World().StepFrames(2);
    }
    // The drawn avatar of a player, or nullptr.
    GameObject* AvatarOf(int userId) {
        for (const Ref<GameObject>& a : others->createdUsers)
            if (GameObject* o = a.Get())
                if (o->GetComponent<RuntimeCharacterControl>()->user_id == userId)
                    return o;
        return nullptr;
    }

    WebSystem* web = nullptr;
    CharacterControl* avatar = nullptr;
    JoystickController* joystick = nullptr;
    RealtimeCharacters* others = nullptr;
    MapViewManager* view = nullptr;
};

} // namespace pixora
