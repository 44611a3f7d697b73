/*
 * Creates the ads part of the game scene in one pass. Build makes the AdsManager, copies the app
 * keys from the config into it, links it to shared services, then has BuildPanel lay out the
 * house-ad panel. Nothing is drawn or requested here: the panel's widgets are handed to a
 * HouseAdPanel view, and that view is attached to services.houseAds, which the manager also points
 * to.
 */
#include "scenes/AdsBuilder.h"

#include "economy/AdsManager.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "sdk/ads/HouseAdPanel.h"
#include "sdk/ads/HouseAds.h"

namespace pixora {
namespace {

using Align = Text::Alignment;

constexpr Color adBackdrop = Color::FromRgba8(10, 12, 30);
constexpr Color adBanner = Color::FromRgba8(58, 40, 120);

} // namespace

// The manager borrows the services by address, so they have to outlive it. The returned pointer is
// to a component that belongs to the new child of root.
AdsManager* AdsBuilder::Build(GameObject& root, SceneServices& services) {
    auto* ads = GameObject::Create("AdsManager", &root)->AddComponent<AdsManager>();
    ads->androidAppKey = services.config.GetString("ads.android_app_key");
    ads->iosAppKey = services.config.GetString("ads.ios_app_key");
    ads->ads = &services.houseAds;
    ads->analytics = &services.analytics;
    ads->application = &services.application;
    BuildPanel(root, services);
    return ads;
}

// The view sits on the outer holder and the visible parts on a child panel. Hiding the panel
// therefore leaves the view's own object active, ready to show the next ad.
void AdsBuilder::BuildPanel(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* holder = UiFactory::Stretch(root, "HouseAds");
    auto* view = holder->AddComponent<HouseAdPanel>();
    view->ads = &services.houseAds;
    services.houseAds.AttachView(view);
    GameObject* panel = UiFactory::Stretch(*holder, "AdPanel");
    UiFactory::Fill(*panel, adBackdrop);
    view->panel = panel;

    // On a canvas 540 wide, 40 + 460 + 40 centres the banner.
    GameObject* banner = UiFactory::Place(*panel, "Banner", {40, 180, 460, 420});
    UiFactory::Panel(*banner, adBanner)->raycastTarget = false;
    auto* icon = UiFactory::Place(*banner, "Icon", {170, 36, 120, 120})->AddComponent<Image>();
    icon->sprite = "IconJam";
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    view->title = UiFactory::Label(*banner, "Title", "", {24, 176, 412, 48}, UiTheme::titleSize,
                                   UiTheme::text, Align::MiddleCenter, true);
    view->message = UiFactory::Label(*banner, "Message", "", {24, 232, 412, 90}, UiTheme::bodySize,
                                     UiTheme::text, Align::UpperCenter);
    Button* learnMore =
        UiFactory::MakeButton(*banner, "LearnMoreButton", config.GetString("ads.learn_more", "Learn more"),
                              {110, 336, 240, 56}, UiTheme::accent);
    view->learnMoreButton = learnMore;
    UiFactory::OnClick(learnMore, *view, &HouseAdPanel::LearnMore);

    view->countdown = UiFactory::Label(*panel, "Countdown", "", {40, 640, 460, 40}, UiTheme::bodySize,
                                       UiTheme::warning, Align::MiddleCenter, true);
    Button* close = UiFactory::MakeButton(*panel, "CloseButton", "", {140, 700, 260, 60}, UiTheme::neutral);
    view->closeButton = close;
    // Relies on MakeButton naming its caption object "Label". The lookup is dereferenced without a
    // check, so a rename there has to be followed here.
    view->closeLabel = close->Object().FindChild("Label")->GetComponent<Text>();
    UiFactory::OnClick(close, *view, &HouseAdPanel::Close);
    UiFactory::Label(*panel, "AdBadge", config.GetString("ads.badge", "AD"), {468, 16, 56, 28},
                     UiTheme::smallSize, UiTheme::muted, Align::MiddleRight, true);

    // Each text passes its present value as the fallback, so a key missing from the config keeps
    // the view's built-in wording.
    view->rewardedTitle = config.GetString("ads.rewarded_title", view->rewardedTitle);
    view->rewardedMessage = config.GetString("ads.rewarded_message", view->rewardedMessage);
    view->interstitialTitle = config.GetString("ads.interstitial_title", view->interstitialTitle);
    view->interstitialMessage = config.GetString("ads.interstitial_message", view->interstitialMessage);
    view->skipCaption = config.GetString("ads.skip", view->skipCaption);
    view->closeCaption = config.GetString("ads.close", view->closeCaption);
    view->rewardEarned = config.GetString("ads.reward_earned", view->rewardEarned);
    view->learnMoreThanks = config.GetString("ads.learn_more_thanks", view->learnMoreThanks);
    panel->SetActive(false);
}

} // namespace pixora
