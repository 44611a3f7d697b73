#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <functional>
#include <string_view>

namespace pixora {

class Button;
class GameObject;
class Text;

// A demonstration of the shared popup on a popup of its own, laid out as the
// one of UiUtils: a message popup and a confirmation popup whose positive
// answer runs a callback that shows a second message.
class UIUtilsManager : public Behaviour {
public:
    using PopupYesBtnFunction = std::function<void()>;

    // --- Set in the scene. ---
    Ref<GameObject> _popupObj;
    Ref<Text> _popupText;
    Ref<Button> _popupYesBtn;
    Ref<Button> _popupNoBtn;

    // As UiUtils::ShowPopup, on this manager's popup.
    void ShowPopup(bool state, std::string_view textValue, PopupYesBtnFunction yesBtnFunction,
                   bool noBtnState);
    void TestSimplePopup();
    void TestComplexPopup();
};

} // namespace pixora
