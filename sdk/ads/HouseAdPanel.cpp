/*
 * Shows one house ad at a time and reports its outcome to HouseAds. Present fills the texts and
 * starts the countdown routine, which at zero either announces the reward or unlocks the close
 * button. Close and LearnMore pass the player's presses on and do nothing while no ad is
 * presented.
 */
#include "sdk/ads/HouseAdPanel.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "sdk/ads/HouseAds.h"

#include <algorithm>
#include <cmath>

namespace pixora {
namespace {

void SetText(const Ref<Text>& widget, const std::string& value) {
    if (Text* t = widget.Get())
        t->text = value;
}

} // namespace

void HouseAdPanel::OnDestroy() {
    if (ads)
        ads->DetachView(this);
}

void HouseAdPanel::Present(AdUnit unit, const std::string& placement, double lockSeconds) {
    (void)placement;
    bool video = unit == AdUnit::RewardedVideo;
    presenting = true;
    if (GameObject* p = panel.Get())
        p->SetActive(true);
    SetText(title, video ? rewardedTitle : interstitialTitle);
    SetText(message, video ? rewardedMessage : interstitialMessage);
    SetText(closeLabel, video ? skipCaption : closeCaption);
    if (Button* close = closeButton.Get())
        close->SetInteractable(video || lockSeconds <= 0.0);
    // A countdown left from an earlier ad must end first, or two routines would write to the same
    // line and the old one could finish for the new ad.
    StopRoutine(countdownRoutine);
    SetCountdownText(unit, lockSeconds);
    countdownRoutine = StartRoutine(Countdown(unit, lockSeconds));
}

void HouseAdPanel::SetCountdownText(AdUnit unit, double left) {
    // Rounds up, so 4.2 seconds left reads as 5 and 0 is never shown while time remains.
    auto seconds = std::to_string(static_cast<int>(std::ceil(std::max(0.0, left))));
    if (unit == AdUnit::RewardedVideo)
        SetText(countdown, left > 0.0 ? "Reward in " + seconds + " s" : rewardEarned);
    else
        SetText(countdown, left > 0.0 ? "You can close this in " + seconds + " s" : std::string());
}

Routine HouseAdPanel::Countdown(AdUnit unit, double lockSeconds) {
    const Clock& clock = Engine::Current().GetClock();
    double end = clock.Time() + lockSeconds;
    while (clock.Time() < end) {
        co_await NextFrame();
        // The last pass runs with zero or less left, which switches the line to its final text
        // before the loop ends.
        SetCountdownText(unit, end - clock.Time());
    }
    if (unit == AdUnit::RewardedVideo) {
        SetText(closeLabel, closeCaption);
        if (ads)
            ads->ViewCountdownDone();
    } else if (Button* close = closeButton.Get()) {
        close->SetInteractable(true);
    }
}

void HouseAdPanel::Dismiss() {
    presenting = false;
    StopRoutine(countdownRoutine);
    if (GameObject* p = panel.Get())
        p->SetActive(false);
}

void HouseAdPanel::Close() {
    if (!presenting)
        return;
    // Dismiss clears presenting before HouseAds is told, so a second press of the button reports
    // nothing.
    Dismiss();
    if (ads)
        ads->ViewClosed();
}

void HouseAdPanel::LearnMore() {
    if (!presenting)
        return;
    SetText(message, learnMoreThanks);
    if (ads)
        ads->ViewClicked();
}

} // namespace pixora
