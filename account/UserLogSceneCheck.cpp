/*
 * Decides at start-up whether a stored token leads straight on to the game scene. Without one it
 * hides the loading display and stays; with one it shows the loading overlay and moves on when
 * that ends. LoadScene offers a similar delayed change to a named scene.
 */
#include "account/UserLogSceneCheck.h"

#include "account/AccountHandOver.h"
#include "engine/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "ui/UiUtils.h"

namespace pixora {

void UserLogSceneCheck::Start() {
    UiUtils* ui = UiUtils::Instance();
    // Only the key's presence is tested, not the token's content; a missing store counts as signed
    // out.
    bool signedIn = encryptedPrefs && encryptedPrefs->HasKey(AccountHandOver::tokenKey);
    if (!signedIn) {
        if (ui)
            ui->ShowLoadingVoid(false, 0, loadingLabel, nullptr);
        return;
    }
    // Without UiUtils there is no overlay to call back, so the scene loads at once.
    if (!ui) {
        LoadNextScene();
        return;
    }
    Ref<UserLogSceneCheck> self(this);
    ui->PersistentLoadingVoid(true, loadingLabel, storedTokenDelay, [self] {
        if (UserLogSceneCheck* me = self.Get())
            me->LoadNextScene();
    });
}

void UserLogSceneCheck::LoadNextScene() {
    AccountHandOver::LoadGameScene(loadPatcherScene);
}

void UserLogSceneCheck::LoadScene(const std::string& sceneName) {
    Ref<UserLogSceneCheck> self(this);
    // Holds its own copy of sceneName, because it may run after LoadScene has returned.
    auto then = [self, sceneName] {
        UserLogSceneCheck* me = self.Get();
        if (!me)
            return;
        if (me->loadPatcherScene)
            AccountHandOver::LoadGameScene(true);
        else
            Engine::Current().Scenes().LoadScene(sceneName);
    };
    if (UiUtils* ui = UiUtils::Instance())
        ui->PersistentLoadingVoid(true, "Back to update window...", backToUpdateDelay, then);
    else
        then();
}

} // namespace pixora
