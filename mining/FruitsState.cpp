#include "mining/FruitsState.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "mining/MapBlock.h"

#include <string>

namespace pixora {

void FruitsState::State(bool state, MapBlock* pixel, bool btnState, int32_t count) {
    fruitState = state;
    if (GameObject* picture = _fruitsObj.Get())
        picture->SetActive(state);
    if (pixel)
        _pixel = pixel;
    if (count > 0) {
        if (Text* label = _fruitsCount.Get())
            label->text = std::to_string(count);
    }
    Button* button = _getButton.Get();
    if (!button)
        return;
    button->SetInteractable(btnState);
    // One binding at a time: showing the fruit again must not send two
    // requests per press.
    if (getListener != 0) {
        button->onClick.RemoveListener(getListener);
        getListener = 0;
    }
    if (btnState && _pixel) {
        Ref<MapBlock> owner = _pixel;
        getListener = button->onClick.AddListener([owner] {
            if (MapBlock* cell = owner.Get())
                cell->MinePixelRequest();
        });
    }
}

} // namespace pixora
