#pragma once

#include <functional>
#include <string>

namespace pixora {

// What the ad layer reports with its events.
struct AdPlacementInfo {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

struct AdImpression {
    std::string adUnit;
    std::string placement;
    std::string network;
    // "adUnit: ..., placement: ..." as a line.
    std::string ToString() const {
        return "adUnit: " + adUnit + ", placement: " + placement + ", network: " + network;
    }
    // Every field as JSON.
    std::string AllData() const {
        return "{\"ad_unit\":\"" + adUnit + "\",\"placement\":\"" + placement + "\",\"network\":\"" +
               network + "\"}";
    }
};

// The event handlers a subscriber gives the ad layer; an unset one is skipped.
struct HouseAdsListener {
    std::function<void()> rewardedVideoOpened;
    std::function<void()> rewardedVideoStarted;
    std::function<void()> rewardedVideoEnded;
    std::function<void(const AdPlacementInfo&)> rewardedVideoRewarded;
    std::function<void()> rewardedVideoClosed;
    std::function<void(bool available)> rewardedVideoAvailabilityChanged;
    std::function<void(const AdError&)> rewardedVideoShowFailed;
    std::function<void(const AdPlacementInfo&)> rewardedVideoClicked;
    std::function<void()> interstitialReady;
    std::function<void(const AdError&)> interstitialLoadFailed;
    std::function<void()> interstitialOpened;
    std::function<void()> interstitialShowSucceeded;
    std::function<void(const AdError&)> interstitialShowFailed;
    std::function<void()> interstitialClicked;
    std::function<void()> interstitialClosed;
    std::function<void(const AdImpression&)> impressionSucceeded;
};

} // namespace pixora
