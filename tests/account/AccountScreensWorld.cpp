/*
 * Drives the game scene for the account tests: it scripts server answers, stores the sign-in
 * state, then presses buttons, fills fields and reads messages by scene path. The constructor
 * scripts the answers and registers the scenes, StartGame stores the token and loads the game
 * scene, and OpenFromMenu and the lookups work on what that scene holds, so StartGame has to run
 * before them.
 */
#include "tests/account/AccountScreensWorld.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "scenes/SceneCatalog.h"

#include <gtest/gtest.h>

namespace pixora {

AccountScreensWorld::AccountScreensWorld() {
    ScriptQuietGame();
    // Token and e-mail take their empty defaults here, so this answer confirms player 7 without
    // carrying a new token.
    Server().Script("/validate", {ScriptedServer::Json(200, UserJson(playerId, "alice"))});
    SceneCatalog::Register(World().GetEngine().Scenes(), Services());
}

std::string AccountScreensWorld::UserJson(int id, std::string_view name, std::string_view state, int aur,
                                          int lucky, std::string_view token, std::string_view email) {
    return "{\"id\":" + std::to_string(id) + ",\"token\":\"" + std::string(token) + "\",\"username\":\"" +
           std::string(name) + "\",\"email\":\"" + std::string(email) +
           "\",\"rewards\":{\"jam\":3,\"coin_aur\":" + std::to_string(aur) +
           ",\"coin_lucky\":" + std::to_string(lucky) + ",\"fruit\":2},\"state\":\"" + std::string(state) +
           "\",\"loc_map_id\":5}";
}

void AccountScreensWorld::StartGame() {
    World().EncryptedPrefs().SetString("UserTokenData", "tok-1");
    World().EncryptedPrefs().SetInt("MapTutorialPassed", 1);
    LoadScene("GameScene");
    Frames(3);
}

void AccountScreensWorld::OpenFromMenu(std::string_view entry) {
    // A failed ASSERT returns from this helper alone, so the caller runs on unless it checks the
    // result itself.
    ASSERT_TRUE(World().Click("GameScene/TopBar/MenuButton"));
    ASSERT_TRUE(Shown(menu));
    ASSERT_TRUE(World().Click(std::string(menu) + "/Card/Entries/" + std::string(entry)));
}

void AccountScreensWorld::Type(std::string_view path, std::string_view text) {
    InputField* field = FieldAt(path);
    ASSERT_TRUE(field) << path;
    field->SetText(text);
}

Button* AccountScreensWorld::ButtonAt(std::string_view path) {
    GameObject* o = World().Find(path);
    return o ? o->GetComponent<Button>() : nullptr;
}

InputField* AccountScreensWorld::FieldAt(std::string_view path) {
    GameObject* o = World().Find(path);
    return o ? o->GetComponent<InputField>() : nullptr;
}

std::string AccountScreensWorld::Notice() {
    return Shown(notice) ? TextAt(std::string(notice) + "/Text") : std::string();
}

std::string AccountScreensWorld::Popup() {
    return Shown(popup) ? TextAt(std::string(popup) + "/Card/Text") : std::string();
}

} // namespace pixora
