#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "sdk/ads/HouseAdView.h"

#include <string>

namespace pixora {

class Button;
class GameObject;
class HouseAds;
class Text;

// Draws the house ads: one full-screen panel with a title, a message, a
// countdown line, a "learn more" button and a close button. A rewarded video
// counts down and pays out at zero (the close button reads "Skip" until then:
// skipping forfeits the reward); an interstitial's close button becomes usable
// once its lock time is over. The scene lends the panel to the ad layer
// (HouseAds::AttachView); it takes itself back when destroyed.
class HouseAdPanel : public Behaviour, public HouseAdView {
public:
    // --- Set in the scene. ---
    HouseAds* ads = nullptr;
    Ref<GameObject> panel;
    Ref<Text> title;
    Ref<Text> message;
    Ref<Text> countdown;
    Ref<Button> closeButton;
    Ref<Text> closeLabel;
    Ref<Button> learnMoreButton;
    std::string rewardedTitle = "Rewarded video";
    std::string rewardedMessage = "Watch to the end to get your reward.";
    std::string interstitialTitle = "Advertisement";
    std::string interstitialMessage = "Pixora: dig pixels together with your friends.";
    std::string skipCaption = "Skip";
    std::string closeCaption = "Close";
    std::string rewardEarned = "Reward earned!";
    // Shown in place of the message after a press on "learn more".
    std::string learnMoreThanks = "Thanks for your interest! More at pixora.example.";

    void Present(AdUnit unit, const std::string& placement, double lockSeconds) override;
    void Dismiss() override;
    // The close button: ends the ad (early for a video: no reward).
    void Close();
    // The "learn more" button.
    void LearnMore();
    bool Presenting() const { return presenting; }

    void OnDestroy() override;

private:
    Routine Countdown(AdUnit unit, double lockSeconds);
    void SetCountdownText(AdUnit unit, double left);

    bool presenting = false;
    RoutineHandle countdownRoutine;
};

} // namespace pixora
