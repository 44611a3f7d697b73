/*
 * Both test methods go through ShowPopup, which gathers the scene's four references into a
 * temporary PopupParts and lets it do the work. The complex one shows its second message from the
 * callback of the first.
 */
#include "ui/UIUtilsManager.h"

#include "engine/Log.h"
#include "ui/PopupParts.h"

namespace pixora {

void UIUtilsManager::ShowPopup(bool state, std::string_view textValue, PopupYesBtnFunction yesBtnFunction,
                               bool noBtnState) {
    PopupParts{_popupObj, _popupText, _popupYesBtn, _popupNoBtn}.Show(state, textValue,
                                                                      std::move(yesBtnFunction), noBtnState);
}

void UIUtilsManager::TestSimplePopup() {
    ShowPopup(true, "Not ready for competition, buy a car or a motorcycle!", nullptr, false);
}

void UIUtilsManager::TestComplexPopup() {
    // The answer may come after this manager is gone, so the callback holds a Ref and checks it.
    Ref<UIUtilsManager> self(this);
    ShowPopup(
        true, "You want to buy this item?",
        [self] {
            Log::Info("Test Complex Popup function (delegate)!");
            Log::Info("Buy item function!");
            if (UIUtilsManager* manager = self.Get())
                manager->ShowPopup(true, "Successfully Buyed Ultra Car!", nullptr, false);
        },
        true);
}

} // namespace pixora
