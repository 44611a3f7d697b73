#pragma once

#include "engine/Component.h"
#include "engine/math/Color.h"

namespace pixora {

// Something drawn in the object's rectangle. With raycastTarget it also takes
// pointer hits, which go to the nearest handler on it or its ancestors.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

} // namespace pixora
