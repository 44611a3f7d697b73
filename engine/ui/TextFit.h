#pragma once

#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"

#include <string>
#include <string_view>

namespace pixora {

// How a label is drawn in its rectangle so that it stays inside: at its own
// size when it fits (wrapped at the width when it wraps), else at the largest
// smaller size down to the text's fitMinScale of it where it fits without
// breaking a word, else on one line at that smallest size, cut with an ellipsis.
struct TextFit {

    int pixelSize = 0;
    std::string shown;  // the text as drawn (ellipsised when cut)
    bool wrap = false;  // wrapped at the rectangle's width
    float width = 0.0f; // the block's size as drawn, in pixels
    float height = 0.0f;
    bool shrunk = false;
    bool cut = false;

    // text in a box of boxWidth x boxHeight pixels, its font at pixelSize;
    // a text that does not fit (Text::fit off) is measured as it stands.
    static TextFit Fit(const Text& text, int pixelSize, float boxWidth, float boxHeight,
                       TextMetrics& metrics);
    // The longest prefix of text (whole characters) that with "…" is at most
    // width wide; "…" alone when none is.
    static std::string Ellipsise(std::string_view text, int pixelSize, bool bold, float width,
                                 TextMetrics& metrics);
};

} // namespace pixora
