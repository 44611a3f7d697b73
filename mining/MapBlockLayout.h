#pragma once

#include <cstdint>
#include <vector>

namespace pixora {

// Where a cell template puts the objects its MapBlock shows and hides. A map
// can hold a million cells, so a cell keeps no reference of its own to each
// part: the template describes its parts once, and every cell reads them
// through this description.
//
// The dirt look is a built child of the cell (almost every cell shows it);
// every other part lives in one lazy container that is built the first time
// any of its parts is shown, so an untouched cell costs one object.
struct MapBlockLayout {
    // One part: a built child of the cell root (index = its sibling index),
    // or a child of the lazy container (index = its position there). path
    // names an object below that child ("Text"), or nothing for the child.
    struct Part {
        bool inContainer = true;
        uint16_t index = 0;
        const char* path = nullptr;
    };

    // The lazy slot of the container on the cell root.
    uint16_t containerSlot = 0;

    std::vector<Part> blockStates; // element 0: the dirt look
    std::vector<Part> topUpMined;  // at least 8: 1 own mining, 2 own queued, 7 other queued
    Part animPixora;               // object with the dig animation controller
    Part dirtBlock;
    Part emptyPixel;
    Part otherIsMining;
    Part checkRewardState;
    Part percentsViewMode;
    Part timerViewMode;
    Part percentsText;
    Part minutesText;
    Part secondsText;
    Part imgFill;
    Part fruitsView; // object with the FruitsState
};

} // namespace pixora
