#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>

namespace pixora {

class Button;
class GameObject;
class MapBlock;
class Text;

// A cell's fruit view: a fruit picture with a count and a "get" button, shown
// on pixels whose map value is 2. The get button collects the fruit through
// the cell's mine request.
class FruitsState : public Behaviour {
public:
    // --- Set by the cell template. ---
    Ref<MapBlock> _pixel;
    Ref<GameObject> _fruitsObj;
    Ref<Text> _fruitsCount;
    Ref<Button> _getButton;
    int32_t _fruitsSetCount = 0;

    // The fruit view is on.
    bool fruitState = false;

    // Shows or hides the fruit picture; a given pixel becomes the owner; a
    // count above 0 is shown; btnState enables the get button and, with an
    // owner known, binds its press to the owner's mine request.
    void State(bool state, MapBlock* pixel, bool btnState, int32_t count);

private:
    int getListener = 0;
};

} // namespace pixora
