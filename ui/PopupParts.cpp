/*
 * Fills and shows the shared popup, rewiring its buttons on every call. Absent parts are skipped,
 * so a popup may lack a No button or a label.
 */
#include "ui/PopupParts.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace pixora {
namespace {

Text* FirstChildLabel(Button* button) {
    if (!button || button->Object().ChildCount() == 0)
        return nullptr;
    return button->Object().Child(0)->GetComponent<Text>();
}

} // namespace

void PopupParts::Show(bool state, std::string_view textValue, std::function<void()> yesFunction,
                      bool noBtnState) const {
    if (GameObject* o = popupObj.Get())
        o->SetActive(state);
    if (Text* t = popupText.Get())
        t->text = textValue;
    Button* yes = yesBtn.Get();
    Button* no = noBtn.Get();
    // Handlers from an earlier showing would otherwise run again on the next click.
    if (yes)
        yes->onClick.RemoveAllListeners();
    // The No button's handler only ever closes; dropping the earlier ones
    // keeps it at one instead of one more per confirmation popup.
    if (no) {
        no->onClick.RemoveAllListeners();
        no->Object().SetActive(noBtnState);
    }
    // The handler holds its own copy of the parts and so does not rely on this object living on.
    // Closing is another Show, which also empties the text.
    auto close = [parts = *this] { parts.Show(false, {}, nullptr, false); };
    if (noBtnState) {
        if (no)
            no->onClick.AddListener(close);
        if (Text* label = FirstChildLabel(yes))
            label->text = yesLabel;
    } else {
        if (yes)
            yes->onClick.AddListener(close);
        if (Text* label = FirstChildLabel(yes))
            label->text = okLabel;
    }
    if (yesFunction && yes) {
        // Closing comes first, so a popup that yesFunction opens is not hidden again.
        yes->onClick.AddListener(close);
        yes->onClick.AddListener(std::move(yesFunction));
    }
}

} // namespace pixora
