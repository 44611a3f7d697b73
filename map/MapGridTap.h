#pragma once

#include "engine/Behaviour.h"
#include "engine/ui/PointerHandlers.h"

namespace pixora {

class MapBlock;

// The press target of every cell of the map grid, on the grid's content: a
// click on a cell that no control of the cell takes (the fruit view's get
// button does) mines the cell the press began on, unless it follows the
// tap-tap panel's closing too closely. One handler for the grid instead of a button
// per cell keeps a million cells cheap.
//
// Enter (a game controller's A) is a tap on the cell the own avatar stands
// on, once per press, when a tap at that cell's centre would reach the grid
// (no card or panel over it).
class MapGridTap : public Behaviour, public PointerClickHandler {
public:
    void OnPointerClick(PointerEventData& e) override;
    void Update() override;

private:
    static void Tap(MapBlock& cell);
};

} // namespace pixora
