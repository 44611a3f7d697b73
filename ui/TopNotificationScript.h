#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <string_view>

namespace pixora {

class GameObject;
class Text;

// A scene's own presenter for the top notification bar; when a scene has
// one, UiUtils shows its notices through it instead of its built-in bar.
class TopNotificationScript : public Behaviour {
public:
    Ref<Text> textValue;
    // Shown or hidden as a whole.
    Ref<GameObject> parentBase;

    void ShowTopNotification(bool state, std::string_view value);
};

} // namespace pixora
