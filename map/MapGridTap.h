#pragma once

#include "engine/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace pixora {

// The press target of every cell of the map grid, on the grid's content: a
// click on a cell that no control of the cell takes (the fruit view's get
// button does) mines the cell the press began on, unless it follows the
// tap-tap panel's closing too closely. One handler for the grid instead of a button
// per cell keeps a million cells cheap.
class MapGridTap : public Component, public PointerClickHandler {
public:
    void OnPointerClick(PointerEventData& e) override;
};

} // namespace pixora
