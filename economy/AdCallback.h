#pragma once

#include <functional>
#include <string>
#include <utility>

namespace pixora {

// The continuation an ad request carries: run when the ad has done its part.
// It carries the name of the method it runs, for the ad manager's log lines.
struct AdCallback {
    std::string name;
    std::function<void()> function;

    AdCallback() = default;
    AdCallback(std::string name, std::function<void()> function)
        : name(std::move(name)), function(std::move(function)) {}

    explicit operator bool() const { return static_cast<bool>(function); }
};

// The ad kind a caller asks for. Only the first two are shown.
enum class Ads { REWARDED_VIDEO = 0, INTERSTITIAL = 1, OFFERWALL = 2, BANNER = 3 };

} // namespace pixora
