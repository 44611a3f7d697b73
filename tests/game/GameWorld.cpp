#include "tests/game/GameWorld.h"

#include "engine/Scene.h"
#include "protocol/UserDataManager.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SharedUi.h"
#include "ui/UiUtils.h"

#include <stdexcept>

namespace pixora {

// Every first validation registers the player id and starts the map world,
// whose loops ask for the map, the sync, the mined pixels and the rewards;
// unscripted 404s there would put stray notices and panels on the screen of
// tests that do not look at them.
GameWorld::GameWorld(const std::string& serverUrl) : ConnectedWorld(serverUrl) {
    ScriptQuietGame();
    SceneCatalog::Register(World().GetEngine().Scenes(), Services());
    World().GetEngine().Scenes().Register(std::string(uiScene), [this](Scene& scene) {
        SharedUi::Build(scene.Root(), Services(), true, 0.0f);
    });
}

std::string GameWorld::UserJson(int id, std::string_view name, bool dev, int aur, int lucky) {
    return "{\"id\":" + std::to_string(id) + ",\"dev\":" + (dev ? "true" : "false") + ",\"username\":\"" +
           std::string(name) + "\",\"email\":\"" + std::string(name) +
           "@example.com\",\"rewards\":{\"jam\":3,\"coin_aur\":" + std::to_string(aur) +
           ",\"coin_lucky\":" + std::to_string(lucky) + ",\"fruit\":2},\"state\":\"idle\",\"loc_map_id\":5}";
}

void GameWorld::StartGame(std::string_view token) {
    World().EncryptedPrefs().SetString("UserTokenData", token);
    // A player who has seen the map tutorial: its panel would cover the scene.
    World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
    LoadScene(gameScene);
}

UiUtils& GameWorld::Ui() {
    UiUtils* ui = UiUtils::Instance();
    if (!ui)
        throw std::logic_error("no UiUtils in the active scene");
    return *ui;
}

UserDataManager& GameWorld::User() {
    UserDataManager* user = UserDataManager::Existing();
    if (!user)
        throw std::logic_error("no UserDataManager in the active scene");
    return *user;
}

} // namespace pixora
