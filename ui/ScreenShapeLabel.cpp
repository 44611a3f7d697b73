#include "ui/ScreenShapeLabel.h"

#include "engine/Device.h"
#include "engine/DeviceCulture.h"

#include <array>
#include <string_view>
#include <utility>

namespace pixora {
namespace {

// Known shapes by their width/height ratio, written with two decimals and
// cut to four characters. Compared as strings: "0.56" is not 0.56.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> labels = {{
    {"0.56", "9:16"},
    {"0.67", "2:3"},
    {"1.25", "5:4"},
    {"1.33", "4:3"},
    {"1.50", "3:2"},
    {"1.56", "16:10"},
    {"1.77", "16:9"},
    {"2.39", "21:9"},
}};

} // namespace

std::string ScreenShapeLabel::For(ScreenSize screen, const DeviceCulture& culture) {
    // No size yet: no label.
    if (screen.width <= 0 || screen.height <= 0)
        return {};
    float ratio = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    std::string text = culture.FormatFixed(ratio, 2).substr(0, 4);
    for (const auto& [key, label] : labels) {
        if (text == key)
            return std::string(label);
    }
    return {};
}

} // namespace pixora
