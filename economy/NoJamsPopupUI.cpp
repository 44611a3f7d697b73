/*
 * Shows or hides the bonus offer, unless skips queued by ShowPanelLater are pending: ShowPopup
 * then uses one up and leaves popup and text untouched.
 */
#include "economy/NoJamsPopupUI.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace pixora {

void NoJamsPopupUI::ShowPopup(bool state, std::string_view value, Button* adsBtn, Button* closeBtn) {
    (void)adsBtn;
    (void)closeBtn;
    if (!showedTimes.empty()) {
        showedTimes.pop_back();
        return;
    }
    if (GameObject* popup = popupObj.Get())
        popup->SetActive(state);
    if (Text* t = infoText.Get())
        t->text = value.empty() ? noJamsTextValue : std::string(value);
}

void NoJamsPopupUI::ShowPanelLater(bool later) {
    if (!later) {
        showedTimes.clear();
        return;
    }
    if (GameObject* popup = popupObj.Get())
        popup->SetActive(false);
    // Added to skips still pending, so two calls in a row from an empty list leave ten.
    for (int i = 0; i < laterSkips; ++i)
        showedTimes.push_back(1);
}

} // namespace pixora
