#pragma once

#include <string_view>

namespace pixora {

// Measures text in the interface font, in pixels at a pixel size. The window
// layer provides the real one; the layout of texts (TextFit) and the layout
// check need nothing else of the font.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Width of one line of text.
    virtual float Width(std::string_view text, int pixelSize, bool bold) = 0;
    // Distance from one line to the next.
    virtual float LineHeight(int pixelSize, bool bold) = 0;
};

// A stand-in without a font: every character is 0.55 of the size wide and a
// line is 1.2 sizes high, so layout code runs and can be tested headless.
class FixedTextMetrics : public TextMetrics {
public:
    float Width(std::string_view text, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;
};

} // namespace pixora
