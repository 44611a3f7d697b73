#pragma once

#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>

namespace pixora {

// A picture (a sprite by name, tinted by colour) or a flat colour without one.
class Image : public Graphic {
public:
    enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
    // Radial360: 0 bottom, 1 right, 2 top, 3 left (clockwise from there).
    using FillOrigin = int;

    // The one-byte fields come first so they fill the space the base leaves
    // at its end: a map holds an image per cell, a million of them.
    FillMethod fillMethod = FillMethod::None;
    bool fillClockwise = true;
    bool preserveAspect = false;
    std::string sprite; // asset name; empty draws a flat colour
    FillOrigin fillOrigin = 0;

    float FillAmount() const { return fillAmount; }
    // Clamped to 0..1 (a value of 60 shows a full bar).
    void SetFillAmount(float value);

private:
    float fillAmount = 1.0f;
};

} // namespace pixora
