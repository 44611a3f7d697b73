/*
 * Plays the part of an ad service inside the game: it keeps what is loaded, in stock and on
 * screen, and answers each load or show request with listener events. A show request that passes
 * its checks marks the unit as showing and hands it to the attached view. The view then reports
 * back through ViewCountdownDone, ViewClicked and ViewClosed, and Finish ends the ad. Nothing
 * counts as loaded until Init has run, so Init comes before the load calls. ReportAvailability
 * turns changes of the video's state into events.
 */
#include "sdk/ads/HouseAds.h"

#include "engine/Config.h"
#include "engine/Log.h"
#include "sdk/ads/HouseAdView.h"

#include <algorithm>

namespace pixora {

HouseAds::Settings HouseAds::Settings::FromConfig(const Config& config) {
    Settings s;
    s.enabled = config.GetBool("ads.house_ads", true);
    s.rewardedStock = config.GetBool("ads.rewarded_available", true);
    s.interstitialStock = config.GetBool("ads.interstitial_available", true);
    // The limits keep a bad setting playable: 0.1 becomes 0.5 seconds and 300 becomes 120. Only
    // values read from the config are clamped; Settings passed to the constructor are taken as
    // they are.
    s.rewardedSeconds = std::clamp(config.GetDouble("ads.rewarded_seconds", 5.0), 0.5, 120.0);
    s.interstitialCloseAfter = std::clamp(config.GetDouble("ads.interstitial_close_after", 2.0), 0.0, 60.0);
    return s;
}

HouseAds::HouseAds() : HouseAds(Settings{}) {}

HouseAds::HouseAds(Settings settings) : settings(settings) {}

void HouseAds::Init(std::string_view appKey, const std::vector<AdUnit>& units) {
    calls.emplace_back("Init");
    std::string names;
    for (AdUnit unit : units)
        names += (names.empty() ? "" : ", ") + std::string(AdUnitName(unit));
    Log::Info("HouseAds: started" + std::string(appKey.empty() ? " without an app key" : "") + " for " +
              names);
    started = true;
}

void HouseAds::ValidateIntegration() {
    calls.emplace_back("ValidateIntegration");
    Log::Info(std::string("HouseAds: integration ") + (view ? "complete" : "has no ad view yet"));
}

void HouseAds::SetConsent(bool value) {
    calls.emplace_back("SetConsent");
    consent = value;
}

void HouseAds::SetClientSideCallbacks(bool on) {
    calls.emplace_back("SetClientSideCallbacks");
    clientSideCallbacks = on;
}

void HouseAds::LoadInterstitial() {
    calls.emplace_back("LoadInterstitial");
    // Stock is looked at here and again in IsInterstitialReady, so an interstitial loaded earlier
    // stops being ready when SetStock takes its stock away.
    if (!started || !settings.interstitialStock) {
        interstitialLoaded = false;
        Fire(listener.interstitialLoadFailed, AdError{509, "No interstitial in stock"});
        return;
    }
    interstitialLoaded = true;
    Fire(listener.interstitialReady);
}

void HouseAds::LoadRewardedVideo() {
    calls.emplace_back("LoadRewardedVideo");
    // Loading before Init leaves the video unloaded; the listener then learns of it as an
    // availability of false, not as an error.
    rewardedLoaded = started;
    ReportAvailability();
}

bool HouseAds::IsRewardedVideoAvailable() const {
    return settings.enabled && started && rewardedLoaded && settings.rewardedStock && !showing;
}

bool HouseAds::IsInterstitialReady() const {
    return settings.enabled && started && interstitialLoaded && settings.interstitialStock && !showing;
}

// Fires only on a change. reportedAvailability starts empty, so the first call reports even a
// false.
void HouseAds::ReportAvailability() {
    bool now = IsRewardedVideoAvailable();
    if (reportedAvailability == now)
        return;
    // Stored before the event fires, so a handler that leads back here compares with the new value
    // and does not get the same report twice.
    reportedAvailability = now;
    Fire(listener.rewardedVideoAvailabilityChanged, now);
}

void HouseAds::SetStock(AdUnit unit, bool inStock) {
    if (unit == AdUnit::RewardedVideo)
        settings.rewardedStock = inStock;
    else if (unit == AdUnit::Interstitial)
        settings.interstitialStock = inStock;
    ReportAvailability();
}

void HouseAds::ShowRewardedVideo(std::string_view placement) {
    // Noted before the checks, so a refused request appears in Calls() too.
    calls.emplace_back("ShowRewardedVideo");
    if (!IsRewardedVideoAvailable() || !view) {
        Fire(listener.rewardedVideoShowFailed,
             AdError{view ? 520 : 521, view ? "No rewarded video available" : "No ad view in this scene"});
        return;
    }
    // The state is set before any event or view call. With showing set, the availability report
    // turns false, and handlers that ask Showing() see the video.
    showing = AdUnit::RewardedVideo;
    showingPlacement = placement;
    rewardPaid = false;
    ReportAvailability();
    view->Present(AdUnit::RewardedVideo, showingPlacement, settings.rewardedSeconds);
    Fire(listener.rewardedVideoOpened);
    Fire(listener.impressionSucceeded, AdImpression{std::string(AdUnitName(AdUnit::RewardedVideo)),
                                                    showingPlacement, std::string(networkName)});
    Fire(listener.rewardedVideoStarted);
}

void HouseAds::ShowInterstitial(std::string_view placement) {
    calls.emplace_back("ShowInterstitial");
    if (!IsInterstitialReady() || !view) {
        Fire(listener.interstitialShowFailed,
             AdError{view ? 520 : 521, view ? "No interstitial is ready" : "No ad view in this scene"});
        return;
    }
    showing = AdUnit::Interstitial;
    showingPlacement = placement;
    // An interstitial is used up by showing it; the next one needs another LoadInterstitial.
    interstitialLoaded = false;
    ReportAvailability();
    view->Present(AdUnit::Interstitial, showingPlacement, settings.interstitialCloseAfter);
    Fire(listener.interstitialOpened);
    Fire(listener.impressionSucceeded, AdImpression{std::string(AdUnitName(AdUnit::Interstitial)),
                                                    showingPlacement, std::string(networkName)});
}

void HouseAds::OnApplicationPause(bool value) {
    paused = value;
}

void HouseAds::AttachView(HouseAdView* value) {
    view = value;
}

void HouseAds::DetachView(HouseAdView* value) {
    // Only the attached view can detach itself. If a new scene attaches its view before the old
    // one lets go, the late call of the old view changes nothing.
    if (view != value)
        return;
    // Cleared before Finish, so a handler that asks for another ad from the closing events gets
    // error 521 instead of reaching the departing view.
    view = nullptr;
    if (showing)
        Finish(false);
}

void HouseAds::ViewCountdownDone() {
    // A countdown pays once per showing: a repeated report, or one that comes during an
    // interstitial or after the close, is ignored.
    if (showing != AdUnit::RewardedVideo || rewardPaid)
        return;
    rewardPaid = true;
    Fire(listener.rewardedVideoEnded);
    if (clientSideCallbacks)
        Fire(listener.rewardedVideoRewarded, AdPlacementInfo{showingPlacement, "Reward", 1});
    else
        Log::Info("HouseAds: the reward of " + showingPlacement + " goes to the server-side callback");
}

void HouseAds::ViewClicked() {
    if (showing == AdUnit::RewardedVideo)
        Fire(listener.rewardedVideoClicked, AdPlacementInfo{showingPlacement, "Reward", 1});
    else if (showing == AdUnit::Interstitial)
        Fire(listener.interstitialClicked);
}

void HouseAds::ViewClosed() {
    if (showing)
        Finish(true);
}

// Callers must check that showing is set, since it is read here without a test. It is copied and
// reset before the events, so a closed handler already finds the screen free and may show the next
// ad.
void HouseAds::Finish(bool closedByView) {
    AdUnit unit = *showing;
    showing.reset();
    if (unit == AdUnit::RewardedVideo) {
        Fire(listener.rewardedVideoClosed);
        // House videos never run out: the next one is there at once.
        rewardedLoaded = true;
        ReportAvailability();
        return;
    }
    // The interstitial has been shown whole only when the player closed it.
    if (closedByView)
        Fire(listener.interstitialShowSucceeded);
    Fire(listener.interstitialClosed);
}

} // namespace pixora
