#include "account/UserLogSceneCheck.h"

#include "account/AccountHandOver.h"
#include "engine/prefs/PrefsStore.h"
#include "ui/UiUtils.h"

namespace pixora {

void UserLogSceneCheck::Start() {
    UiUtils* ui = UiUtils::Instance();
    bool signedIn = encryptedPrefs && encryptedPrefs->HasKey(AccountHandOver::tokenKey);
    if (!signedIn) {
        if (ui)
            ui->ShowLoadingVoid(false, 0, loadingLabel, nullptr);
        return;
    }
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

} // namespace pixora
