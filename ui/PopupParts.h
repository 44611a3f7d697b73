#pragma once

#include "engine/Ref.h"

#include <functional>
#include <string>
#include <string_view>

namespace pixora {

class Button;
class GameObject;
class Text;

// The four objects of a message or confirmation popup and the captions of its
// positive button, shown the one way UiUtils and UIUtilsManager share.
struct PopupParts {
    Ref<GameObject> popupObj;
    Ref<Text> popupText;
    // Its first child carries the label that reads okLabel or yesLabel.
    Ref<Button> yesBtn;
    Ref<Button> noBtn;
    std::string okLabel = "Ok";
    std::string yesLabel = "Yes";

    // Shows (state) or hides the popup; noBtnState makes it a confirmation
    // popup. The positive button first closes the popup, then runs yesFunction.
    void Show(bool state, std::string_view textValue, std::function<void()> yesFunction,
              bool noBtnState) const;
};

} // namespace pixora
