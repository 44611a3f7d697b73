#pragma once

#include "economy/AdCallback.h"
#include "engine/Application.h"
#include "engine/SceneSingleton.h"

#include <optional>
#include <string>
#include <string_view>

namespace pixora {

class Analytics;
class HouseAds;
struct AdError;
struct AdImpression;
struct AdPlacementInfo;
struct User;

// The game's one gateway to the ad layer and the analytics layer. It starts
// both for the validated player, shows a rewarded video or an interstitial on
// request and runs the requester's continuation once the ad has done its part
// (the jam bonus after a paid-out video, a map join after an interstitial or
// at once when none is ready), mutes the game while an ad plays, forwards
// pause and resume to both layers and reports ad events to analytics.
//
// The continuation of the latest request stays in tempFunction after it ran:
// a later reward or interstitial success runs it again unless a newer request
// replaced it.
class AdsManager : public SceneSingleton<AdsManager> {
public:
    // --- Set in the scene. ---
    std::string androidAppKey;
    std::string iosAppKey;
    HouseAds* ads = nullptr;
    Analytics* analytics = nullptr;
    Application* application = nullptr;

    // --- State. ---
    std::optional<AdCallback> tempFunction;
    // The platform found at start-up; none before.
    std::optional<RuntimePlatform> platform;
    // The analytics timer of the ad on screen: named after its placement,
    // started when it shows, paused with the app, stopped when it closes (its
    // seconds go with the shown event). Empty while no ad shows.
    std::string adTimer;

    // Starts the ad layer (on an ad platform) and analytics for the player.
    void InitiateAdsAndAnalytics(const User& userData);
    // Shows an ad of kind adType for the placement; function runs when the
    // ad has done its part. Off an ad platform an interstitial's continuation
    // runs at once and nothing is shown.
    void ShowAd(std::string placement, Ads adType, AdCallback function);
    void ShowRewarded(const std::string& placement);
    void ShowInterstitial(const std::string& placement);
    void OnRewardedResponse(const std::string& placementName);
    // Phones, and the desktop while the house-ad layer is on.
    bool AdPlatform() const;

    // --- The ad layer's events. ---
    void RewardedVideoOnAdOpenedEvent();
    void RewardedVideoOnAdStartedEvent();
    void RewardedVideoOnAdEndedEvent();
    void RewardedVideoOnAdRewardedEvent(const AdPlacementInfo& placement);
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdAvailabilityChangedEvent(bool available);
    void RewardedVideoOnAdShowFailedEvent(const AdError& error);
    void RewardedVideoOnAdClickedEvent(const AdPlacementInfo& placement);
    void InterstitialOnAdReadyEvent();
    void InterstitialOnAdLoadFailed(const AdError& error);
    void InterstitialOnAdOpenedEvent();
    void InterstitialOnAdShowSucceededEvent();
    void InterstitialOnAdShowFailedEvent(const AdError& error);
    void InterstitialOnAdClickedEvent();
    void InterstitialOnAdClosedEvent();
    void ImpressionSuccessEvent(const AdImpression& impression);

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    // Sets the game's volume; remembers whether an ad muted it.
    void Volume(float value);
    void StartAdTimer(const std::string& placement);
    std::optional<double> StopAdTimer();
    void SubscribeEvents();
    // Runs tempFunction, or logs "Delegate is null".
    void RunStoredFunction();
    void RunAndLog(const AdCallback& callback);
    std::string Network() const;

    bool muted = false;
};

} // namespace pixora
