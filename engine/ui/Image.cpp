/*
 * Keeps the fill amount within 0..1, with NaN stored as 0.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace pixora {

void Image::SetFillAmount(float value) {
    fillAmount = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace pixora
