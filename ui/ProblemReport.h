#pragma once

#include <string>
#include <string_view>

namespace pixora {

class Device;

// The text of a problem report: the error with the device it came from.
//
//   "Error/Warning Report: " + error + " | Sent from: Device Unique ID -> " + id
//   + " | Device Country -> " + country + "|" + culture name + " | " + OS + "/"
//   + device type + ": " + model
class ProblemReport {
public:
    static std::string Text(std::string_view error, Device& device);
    // The part of a culture's English name strictly between its first "(" and
    // its last ")": "English (United States)" -> "United States". Empty for a
    // name without that part (a neutral culture such as "English").
    static std::string Country(std::string_view cultureName);
};

} // namespace pixora
