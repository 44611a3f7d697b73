#pragma once

#include "sdk/ads/AdUnit.h"
#include "sdk/ads/HouseAdsListener.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Config;
class HouseAdView;

// Our ad layer: house ads that the game draws itself, in place of an ad
// mediation service (there is none for this platform). A rewarded video is a
// full-screen panel counting down rewardedSeconds: it pays out (the rewarded
// event) when the countdown ends and may be closed earlier without reward.
// An interstitial is a full-screen panel that may be closed after
// interstitialCloseAfter seconds; its show-succeeded event comes when it is
// closed, once the ad is over. Whether a video or an interstitial is in stock
// is a setting that tests and scripts change (SetStock), so every branch of
// the game's ad logic can be played. One per process, like the service; the
// scene lends it the view that draws the panels.
class HouseAds {
public:
    static constexpr std::string_view networkName = "HouseAds";

    struct Settings {
        // The house-ad layer on: the desktop counts as an ad platform.
        bool enabled = true;
        bool rewardedStock = true;
        bool interstitialStock = true;
        double rewardedSeconds = 5.0;
        double interstitialCloseAfter = 2.0;
        // From the [ads] settings.
        static Settings FromConfig(const Config& config);
    };

    HouseAds();
    explicit HouseAds(Settings settings);

    bool Enabled() const { return settings.enabled; }
    // Switches the layer off (nothing is ever available) or on.
    void SetEnabled(bool on) { settings.enabled = on; }
    const Settings& GetSettings() const { return settings; }

    // --- The operations of an ad mediation service. ---
    void Init(std::string_view appKey, const std::vector<AdUnit>& units);
    bool Started() const { return started; }
    void ValidateIntegration();
    void SetConsent(bool consent);
    void SetClientSideCallbacks(bool on);
    // Replaces the subscriber.
    void SetListener(HouseAdsListener value) { listener = std::move(value); }
    void LoadInterstitial();
    void LoadRewardedVideo();
    bool IsRewardedVideoAvailable() const;
    bool IsInterstitialReady() const;
    void ShowRewardedVideo(std::string_view placement);
    void ShowInterstitial(std::string_view placement);
    void OnApplicationPause(bool paused);
    bool Paused() const { return paused; }

    // Whether a unit is in stock; a change of the video's stock is reported.
    void SetStock(AdUnit unit, bool inStock);
    // The unit on screen, if any.
    std::optional<AdUnit> Showing() const { return showing; }
    const std::vector<std::string>& Calls() const { return calls; }

    // --- The view's side. ---
    void AttachView(HouseAdView* view);
    // A view going away while it shows an ad closes that ad without reward.
    void DetachView(HouseAdView* view);
    void ViewCountdownDone();
    void ViewClicked();
    void ViewClosed();

private:
    void ReportAvailability();
    void Finish(bool closedByView);
    // A copy runs: a handler may replace the subscriber while it runs.
    template <class F, class... A> static void Fire(F handler, A&&... args) {
        if (handler)
            handler(std::forward<A>(args)...);
    }

    Settings settings;
    HouseAdsListener listener;
    HouseAdView* view = nullptr;
    bool started = false;
    bool consent = false;
    bool clientSideCallbacks = false;
    bool paused = false;
    bool rewardedLoaded = false;
    bool interstitialLoaded = false;
    bool rewardPaid = false;
    std::optional<bool> reportedAvailability;
    std::optional<AdUnit> showing;
    std::string showingPlacement;
    std::vector<std::string> calls;
};

} // namespace pixora
