#pragma once

#include "engine/ui/Graphic.h"

#include <string>

namespace pixora {

// A text label in UTF-8. Rich text is not interpreted.
class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    std::string text;
    int fontSize = 24;
    Alignment alignment = Alignment::UpperLeft;
    // Wrap at the rectangle's width; without it lines run past the edge.
    bool wrap = true;
    bool bold = false;
    // Drawn smaller, or cut with an ellipsis, where it would leave its
    // rectangle (TextFit). Off for a text that slides instead, such as the
    // one an input field edits.
    bool fit = true;
    // The smallest share of fontSize a fitting draws it at before it cuts;
    // a label that must stay legible when small (a name tag) cuts sooner.
    static constexpr float defaultFitMinScale = 0.6f;
    float fitMinScale = defaultFitMinScale;

    Text() { color = Color::Black(); }
};

} // namespace pixora
