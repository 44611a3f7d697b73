#pragma once

#include <cstdint>
#include <vector>

namespace pixora {

// Where a cell template puts the looks its MapBlock shows and hides, and the
// settings its cells share. A map
// can hold a million cells, so a cell keeps no reference of its own to each
// part: the template describes its parts once, and every cell reads them
// through this description.
//
// The base looks every cell shows most of the time (soil, dug out) are the
// picture of the cell's own image; the rest are lazy parts of the cell, built
// the first time one of them is shown: a part of its own (the fruit view, the
// other-player look) or an object inside a lazy holder (the overlays).
struct MapBlockLayout {
    struct Part {
        enum class Kind : uint8_t {
            Ground, // the cell's own image showing sprite
            Slot,   // the lazy part in slot
            InSlot, // the object at path inside the lazy holder in slot
        };
        Kind kind = Kind::InSlot;
        uint16_t slot = 0;
        const char* path = nullptr;   // InSlot
        const char* sprite = nullptr; // Ground
    };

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
    // The timer shown over the check-reward overlay in the finish window, where
    // the mining overlay with its own timer is hidden. Ground: the template has none.
    Part finishMinutesText{Part::Kind::Ground};
    Part finishSecondsText{Part::Kind::Ground};
    Part fruitsView; // object with the FruitsState

    // The cells' timing settings (seconds).
    float startMiningAnimTime = 2.0f;
    float finishCheckTime = 3.0f;
};

} // namespace pixora
