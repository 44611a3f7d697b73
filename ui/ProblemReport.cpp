/*
 * Builds the one-line text of a problem report from the error and the device's details, taking the
 * country out of the culture's English name.
 */
#include "ui/ProblemReport.h"

#include "engine/Device.h"

namespace pixora {

std::string ProblemReport::Country(std::string_view cultureName) {
    const size_t open = cultureName.find('(');
    const size_t close = cultureName.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    // For "English (United States)" the brackets sit at 8 and 22, which leaves the 13 characters
    // between them.
    return std::string(cultureName.substr(open + 1, close - open - 1));
}

std::string ProblemReport::Text(std::string_view error, Device& device) {
    const std::string& culture = device.Culture().EnglishName();
    std::string text = "Error/Warning Report: ";
    text += error;
    text += " | Sent from: Device Unique ID -> ";
    text += device.UniqueIdentifier();
    text += " | Device Country -> ";
    text += Country(culture);
    // With no country the bar follows the arrow directly.
    text += "|";
    text += culture;
    text += " | ";
    text += device.OperatingSystem();
    text += "/";
    text += device.TypeName();
    text += ": ";
    text += device.Model();
    return text;
}

} // namespace pixora
