/*
 * Stateless steps shared by the account screens. The sign-in and registration screens prepare a
 * request with BeginRequest, post it themselves, test the answer with CarriesToken, then call
 * Store and, after a wait, LoadGameScene. Null buttons, fields and stores are skipped, so a partly
 * wired screen still gets through the other steps.
 */
#include "account/AccountHandOver.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "protocol/EndpointTable.h"
#include "protocol/records/User.h"
#include "ui/UiUtils.h"

namespace pixora {

std::optional<RequestOptions> AccountHandOver::BeginRequest(const RequestLayer* requests,
                                                            const EndpointConfig* endpoints, int endpoint,
                                                            const std::string& screenAddress, Button* send) {
    if (!requests || !endpoints)
        return std::nullopt;
    // The lookup comes before the button is touched, so an early return leaves the caller nothing
    // to undo.
    auto options = EndpointTable::Options(endpoint, *endpoints);
    if (!options)
        return std::nullopt;
    if (!screenAddress.empty())
        options->address = screenAddress;
    // Nothing here turns the button on again; that is left to the calling screen once its request
    // ends.
    if (send)
        send->SetInteractable(false);
    return options;
}

void AccountHandOver::PaintField(InputField* field, bool acceptable, Color inactiveColor) {
    if (!field)
        return;
    if (auto* face = field->Object().GetComponent<Image>())
        face->color = acceptable ? Color::White() : inactiveColor;
}

bool AccountHandOver::CarriesToken(const User& user) {
    if (!user.token.empty())
        return true;
    Log::Warning("Sign-in: the server's answer carries no token");
    return false;
}

void AccountHandOver::Store(PrefsStore* encryptedPrefs, const User& user) {
    if (encryptedPrefs)
        encryptedPrefs->SetInt(joinedKey, 1);
    // Written even when the token is empty, so callers test CarriesToken first.
    StoreToken(encryptedPrefs, user.token);
    if (UiUtils* ui = UiUtils::Instance())
        ui->PersistentLoadingVoid(true, "Welcome " + user.username + "!", 2, nullptr);
}

void AccountHandOver::StoreToken(PrefsStore* encryptedPrefs, const std::string& token) {
    if (encryptedPrefs)
        encryptedPrefs->SetString(tokenKey, token);
}

void AccountHandOver::LoadGameScene(bool loadPatcherScene) {
    // With scene 0 active both choices give index 1; with scene 2 active they give 1 and 3.
    SceneManager& scenes = Engine::Current().Scenes();
    // The content loader keeps the game scene at build index 1; the engine's
    // own loading takes the next scene in the build.
    scenes.LoadScene(loadPatcherScene ? gameSceneIndex : scenes.ActiveSceneIndex() + 1);
}

void AccountHandOver::ShowRefusal(const std::string& detail) {
    if (UiUtils* ui = UiUtils::Instance())
        ui->ShowPopup(true, detail + "!", nullptr, false);
}

} // namespace pixora
