#include "economy/AdsManager.h"

#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "protocol/records/User.h"
#include "sdk/ads/HouseAds.h"
#include "sdk/analytics/Analytics.h"

namespace pixora {
namespace {} // namespace

void AdsManager::Volume(float value) {
    AudioListener::SetVolume(value);
    muted = value == 0.0f;
}

void AdsManager::StartAdTimer(const std::string& placement) {
    adTimer = placement;
    if (analytics)
        analytics->StartTimer(adTimer);
}

std::optional<double> AdsManager::StopAdTimer() {
    if (!analytics || adTimer.empty())
        return std::nullopt;
    const double seconds = analytics->StopTimer(adTimer);
    return seconds;
}

std::string AdsManager::Network() const {
    return std::string(HouseAds::networkName);
}

// False until InitiateAdsAndAnalytics has set the platform, so an earlier ShowAd takes the path
// without ads. Phones count even when the ad layer reports itself as not enabled.
bool AdsManager::AdPlatform() const {
    if (!platform || !ads)
        return false;
    if (*platform == RuntimePlatform::Android || *platform == RuntimePlatform::IOS)
        return true;
    return ads->Enabled();
}

void AdsManager::InitiateAdsAndAnalytics(const User& userData) {
    // Set before AdPlatform is asked, which would otherwise return false and skip the whole ad
    // start-up. Without an application the desktop is assumed.
    platform = application ? application->Platform() : RuntimePlatform::Desktop;
    if (AdPlatform()) {
        // Every platform but iOS takes the Android key, the desktop with house ads included.
        const std::string& key = *platform == RuntimePlatform::IOS ? iosAppKey : androidAppKey;
        ads->Init(key, {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
        ads->ValidateIntegration();
        ads->SetConsent(true);
        ads->SetClientSideCallbacks(true);
        // Connected before the first loads, so that their ready or failed events find a listener.
        SubscribeEvents();
        ads->LoadInterstitial();
        ads->LoadRewardedVideo();
    }
    // Analytics starts whether or not there are ads. A player "ana" with id 7 is reported as
    // "ana|ID:7".
    if (analytics) {
        analytics->Initialize();
        analytics->SetCustomUserId(userData.username + "|ID:" + std::to_string(userData.id));
    }
}

void AdsManager::SubscribeEvents() {
    // The listener is handed to the ad layer and may outlive this object, so it holds a Ref that
    // is looked up at each event instead of a plain this.
    Ref<AdsManager> self(this);
    // Events that come after the scene has gone reach no one.
    auto call = [self](auto method) {
        return [self, method](auto&&... args) {
            if (AdsManager* m = self.Get())
                (m->*method)(args...);
        };
    };
    HouseAdsListener listener;
    listener.rewardedVideoOpened = call(&AdsManager::RewardedVideoOnAdOpenedEvent);
    listener.rewardedVideoStarted = call(&AdsManager::RewardedVideoOnAdStartedEvent);
    listener.rewardedVideoEnded = call(&AdsManager::RewardedVideoOnAdEndedEvent);
    listener.rewardedVideoRewarded = call(&AdsManager::RewardedVideoOnAdRewardedEvent);
    listener.rewardedVideoClosed = call(&AdsManager::RewardedVideoOnAdClosedEvent);
    listener.rewardedVideoAvailabilityChanged = call(&AdsManager::RewardedVideoOnAdAvailabilityChangedEvent);
    listener.rewardedVideoShowFailed = call(&AdsManager::RewardedVideoOnAdShowFailedEvent);
    listener.rewardedVideoClicked = call(&AdsManager::RewardedVideoOnAdClickedEvent);
    listener.interstitialReady = call(&AdsManager::InterstitialOnAdReadyEvent);
    listener.interstitialLoadFailed = call(&AdsManager::InterstitialOnAdLoadFailed);
    listener.interstitialOpened = call(&AdsManager::InterstitialOnAdOpenedEvent);
    listener.interstitialShowSucceeded = call(&AdsManager::InterstitialOnAdShowSucceededEvent);
    listener.interstitialShowFailed = call(&AdsManager::InterstitialOnAdShowFailedEvent);
    listener.interstitialClicked = call(&AdsManager::InterstitialOnAdClickedEvent);
    listener.interstitialClosed = call(&AdsManager::InterstitialOnAdClosedEvent);
    listener.impressionSucceeded = call(&AdsManager::ImpressionSuccessEvent);
    // Handed over only once every handler is filled in, since the listener is moved away here.
    ads->SetListener(std::move(listener));
}

// callback often refers to tempFunction itself. If the continuation calls ShowAd, that slot
// changes under it, and the copy keeps both the running function and the name logged afterwards.
// An empty function is skipped, but the line is still logged.
void AdsManager::RunAndLog(const AdCallback& callback) {
    // A copy runs: the continuation may make a new request that replaces the slot.
    AdCallback run = callback;
    if (run.function)
        run.function();
    Log::Info(run.name + " was caled!");
}

void AdsManager::RunStoredFunction() {
    // Covers both cases of nothing to run: no request was ever made, or the latest one came with
    // an empty function.
    if (!tempFunction || !*tempFunction) {
        Log::Info("Delegate is null");
        return;
    }
    RunAndLog(*tempFunction);
}

void AdsManager::ShowAd(std::string placement, Ads adType, AdCallback function) {
    // Stored before any branch, because the immediate paths below and the later ad events all read
    // it from here. This replaces the continuation of an earlier request, even one whose ad is
    // still showing.
    tempFunction = std::move(function);
    if (!AdPlatform()) {
        // Without ads a map join must still go ahead; a video still pays nothing.
        if (adType == Ads::INTERSTITIAL)
            RunAndLog(*tempFunction);
        return;
    }
    // An interstitial only stands in front of a map join, so when none is ready the join goes
    // ahead at once. A video is what earns the reward, so when none is available the continuation
    // is not run. Offerwall and banner requests store their continuation and show nothing.
    if (adType == Ads::INTERSTITIAL) {
        if (ads->IsInterstitialReady())
            ShowInterstitial(placement);
        else
            RunAndLog(*tempFunction);
    } else if (adType == Ads::REWARDED_VIDEO) {
        if (ads->IsRewardedVideoAvailable())
            ShowRewarded(placement);
    }
}

void AdsManager::ShowRewarded(const std::string& placement) {
    Log::Info("SHOW AD PLACEMENT: " + placement);
    if (ads && ads->IsRewardedVideoAvailable()) {
        ads->ShowRewardedVideo(placement);
        StartAdTimer(placement);
        return;
    }
    Log::Info("SHOW AD PLACEMENT NOT AVAILABLE: " + placement);
    if (analytics)
        analytics->AdEvent(AdAction::FailedToShow, AdKind::RewardedVideo, Network(), placement);
}

void AdsManager::ShowInterstitial(const std::string& placement) {
    Log::Info("INTERESTIAL AD PLACEMENT: " + placement);
    if (ads && ads->IsInterstitialReady()) {
        ads->ShowInterstitial(placement);
        StartAdTimer(placement);
        return;
    }
    Log::Info("SHOW AD PLACEMENT NOT AVAILABLE: " + placement);
    if (analytics)
        analytics->AdEvent(AdAction::FailedToShow, AdKind::Interstitial, Network(), placement);
}

// The placement name is only logged. It is not matched against the request, so the latest stored
// continuation runs whichever placement paid out.
void AdsManager::OnRewardedResponse(const std::string& placementName) {
    Log::Info("Rewarded Response " + placementName);
    RunStoredFunction();
}

// --- Rewarded video events. ---

void AdsManager::RewardedVideoOnAdOpenedEvent() {
    Log::Info("RewardedVideoOnAdOpenedEvent");
}

// A video mutes the game when it starts, not when it opens; an interstitial does so on opening.
void AdsManager::RewardedVideoOnAdStartedEvent() {
    Log::Info("RewardedVideoOnAdStartedEvent");
    Volume(0.0f);
}

// The ended, rewarded and closed events all set the volume to 1. Repeating it changes nothing, so
// the sound returns whichever of them comes last.
void AdsManager::RewardedVideoOnAdEndedEvent() {
    Log::Info("RewardedVideoOnAdEndedEvent");
    Volume(1.0f);
}

// The only video event that runs the continuation. A video that is closed or ends without this
// event pays nothing.
void AdsManager::RewardedVideoOnAdRewardedEvent(const AdPlacementInfo& placement) {
    Log::Info("RewardedVideoOnAdRewardedEvent: " + placement.placementName);
    OnRewardedResponse(placement.placementName);
    Volume(1.0f);
}

void AdsManager::RewardedVideoOnAdClosedEvent() {
    Log::Info("RewardedVideoOnAdClosedEvent");
    Volume(1.0f);
    if (!analytics)
        return;
    const std::optional<double> duration = StopAdTimer();
    analytics->AdEvent(AdAction::Shown, AdKind::RewardedVideo, Network(), adTimer, duration);
    analytics->AdEvent(AdAction::Shown, AdKind::RewardedVideo, Network());
    adTimer.clear();
}

// Nothing is remembered here: ShowAd and ShowRewarded ask the ad layer for the current state each
// time.
void AdsManager::RewardedVideoOnAdAvailabilityChangedEvent(bool available) {
    Log::Info(std::string("RewardedVideoOnAdAvailabilityChangedEvent: ") + (available ? "True" : "False"));
}

void AdsManager::RewardedVideoOnAdShowFailedEvent(const AdError& error) {
    Log::Info("RewardedVideoOnAdShowFailedEvent: " + error.description);
    if (analytics)
        analytics->AdEvent(AdAction::FailedToShow, AdKind::RewardedVideo, Network(), error.description);
}

void AdsManager::RewardedVideoOnAdClickedEvent(const AdPlacementInfo& placement) {
    Log::Info("RewardedVideoOnAdClickedEvent: " + placement.rewardName);
}

// --- Interstitial events. ---

void AdsManager::InterstitialOnAdReadyEvent() {
    Log::Info("InterstitialOnAdReadyEvent");
}

// A failed load needs no handling for map joins: ShowAd finds no interstitial ready and runs the
// continuation at once.
void AdsManager::InterstitialOnAdLoadFailed(const AdError& error) {
    Log::Info("InterstitialOnAdLoadFailed: " + error.description);
}

void AdsManager::InterstitialOnAdOpenedEvent() {
    const std::string line = "InterstitialOnAdOpenedEvent";
    Log::Info(line);
    Volume(0.0f);
    if (analytics)
        analytics->AdEvent(AdAction::Loaded, AdKind::Interstitial, Network(), line);
}

// This is where a map join continues after a shown interstitial; it does not wait for the closed
// event.
void AdsManager::InterstitialOnAdShowSucceededEvent() {
    Log::Info("InterstitialOnAdShowSucceededEvent");
    RunStoredFunction();
}

void AdsManager::InterstitialOnAdShowFailedEvent(const AdError& error) {
    Log::Info("InterstitialOnAdShowFailedEvent: " + error.description);
    if (analytics)
        analytics->AdEvent(AdAction::FailedToShow, AdKind::Interstitial, Network(), error.description);
}

void AdsManager::InterstitialOnAdClickedEvent() {
    const std::string line = "InterstitialOnAdClickedEvent";
    Log::Info(line);
    Volume(1.0f);
    if (analytics)
        analytics->AdEvent(AdAction::Clicked, AdKind::Interstitial, Network(), line);
}

void AdsManager::InterstitialOnAdClosedEvent() {
    Log::Info("InterstitialOnAdClosedEvent");
    if (ads)
        ads->LoadInterstitial();
    Volume(1.0f);
    if (!analytics)
        return;
    // How long the interstitial was on screen, as for a video.
    const std::optional<double> duration = StopAdTimer();
    analytics->AdEvent(AdAction::Shown, AdKind::Interstitial, Network(), adTimer, duration);
    adTimer.clear();
}

void AdsManager::ImpressionSuccessEvent(const AdImpression& impression) {
    Log::Info("ImpressionSuccessEvent: " + impression.ToString() + " | " + impression.AllData());
}

void AdsManager::OnApplicationPause(bool paused) {
    Log::Info(std::string("ON PAUSE EVENT IS -> ") + (paused ? "True" : "False"));
    if (ads)
        ads->OnApplicationPause(paused);
    if (!analytics || adTimer.empty())
        return;
    if (paused)
        analytics->PauseTimer(adTimer);
    else
        analytics->ResumeTimer(adTimer);
}

// The scene may end while an ad plays and the ad's close then reaches no
// one: the game is not left muted.
void AdsManager::OnDestroy() {
    if (muted)
        Volume(1.0f);
    if (analytics && !adTimer.empty())
        analytics->StopTimer(adTimer);
}

} // namespace pixora
