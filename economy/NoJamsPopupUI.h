#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Button;
class GameObject;
class Text;

// The jam bonus offer: a popup with a text, a video button and a close
// button. "Later" silences it for the next five show or hide requests.
class NoJamsPopupUI : public Behaviour {
public:
    static constexpr int laterSkips = 5;

    // --- Set in the scene. ---
    Ref<GameObject> popupObj;
    Ref<Text> infoText;
    Ref<Button> viewAdsBtn;
    Ref<Button> closePopupBtn;
    // Shown at 0 jams (an empty value).
    std::string noJamsTextValue;
    // Shown while some jams are left.
    std::string hasJamsButNeedMore;

    // --- State. ---
    // Each element is one request still to skip.
    std::vector<int32_t> showedTimes;

    // Shows (state) or hides the popup with value, or noJamsTextValue when
    // value is empty; a pending skip swallows the request instead. The two
    // buttons are wired in the scene and not used here.
    void ShowPopup(bool state, std::string_view value, Button* adsBtn = nullptr, Button* closeBtn = nullptr);
    // later: hide now and skip the next five requests; otherwise forget the skips.
    void ShowPanelLater(bool later);
};

} // namespace pixora
