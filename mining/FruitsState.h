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
    int32_t _fruitsSetCount = 0;

    // --- Set by the cell template: the view's own parts (the view's object
    // or parts inside it); handles, so a part destroyed before the view
    // reads as empty. ---
    Ref<GameObject> _fruitsObj;
    Ref<Text> _fruitsCount; // empty until a count is shown
    Ref<Button> _getButton;

    // The lazy part of the view that holds the count label (_fruitsCount is
    // set when it is built, the first time a count is shown).
    uint16_t countSlot = UINT16_MAX;

    // The cell that shows this view (set by State).
    Ref<MapBlock> _pixel;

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
