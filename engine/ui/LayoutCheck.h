#pragma once

#include "engine/math/Rect.h"

#include <string>
#include <vector>

namespace pixora {

class GameObject;
class TextMetrics;

// Looks over a built tree as a player sees it and finds what is not tidy:
// - two controls (interactable buttons, toggles, input fields) that overlap;
// - a control that something else partly covers, so that part of it takes
//   no taps (a control covered whole, as under a popup, is out of reach and
//   not looked at);
// - a shown text that, as drawn (TextFit), leaves its own rectangle or the
//   control it labels.
// Controls inside a scroll view's content scroll under whatever stands over
// the view (a map under its buttons, a list under its header): they are only
// held against one another. Rectangles are clipped by the masks above them;
// a shared edge is no overlap.
class LayoutCheck {
public:
    struct Report {
        std::vector<std::string> faults;
        size_t controls = 0; // controls in reach
        size_t covered = 0;  // controls covered whole
        size_t texts = 0;    // shown texts looked at
        bool Tidy() const { return faults.empty(); }
        // "N controls, M texts: tidy" or one fault a line.
        std::string Summary() const;
    };

    // metrics: the font's; the fixed stand-in when null.
    static Report Run(GameObject& root, TextMetrics* metrics = nullptr);
};

} // namespace pixora
