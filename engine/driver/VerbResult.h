#pragma once

#include <string>

namespace pixora {

// What a driver verb reports: held, or failed with the reason printed next to the line.
struct VerbResult {
    bool ok = true;
    std::string reason;
    // Set by quit: the script ends here.
    bool stop = false;

    static VerbResult Ok() { return {}; }
    static VerbResult Fail(std::string why) { return {false, std::move(why), false}; }
    static VerbResult Stop() { return {true, {}, true}; }
};

} // namespace pixora
