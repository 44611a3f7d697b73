#pragma once

#include <string_view>

namespace pixora {

// The ad units the ad layer is started with. Only the first two are shown.
enum class AdUnit { RewardedVideo, Interstitial, Offerwall, Banner };

constexpr std::string_view AdUnitName(AdUnit unit) {
    switch (unit) {
    case AdUnit::RewardedVideo:
        return "REWARDED_VIDEO";
    case AdUnit::Interstitial:
        return "INTERSTITIAL";
    case AdUnit::Offerwall:
        return "OFFERWALL";
    case AdUnit::Banner:
        break;
    }
    return "BANNER";
}

} // namespace pixora
