/*
 * Switches the bar and writes its text, skipping whichever reference is empty; the text is
 * replaced on hiding too.
 */
#include "ui/TopNotificationScript.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace pixora {

void TopNotificationScript::ShowTopNotification(bool state, std::string_view value) {
    if (GameObject* bar = parentBase.Get())
        bar->SetActive(state);
    if (Text* text = textValue.Get())
        text->text = value;
}

} // namespace pixora
