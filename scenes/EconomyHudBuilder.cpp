/*
 * Creates the energy widgets in code and hands pointers to them to the components that keep them
 * up to date. Build makes the jam manager and its timer first, because the builders it then calls
 * store labels, badges and panels in them. The bar has to be built before the diggings panel,
 * which finds its opening button in the bar by path. Click listeners hold Ref handles and do
 * nothing when Get returns null. Captions come from the config, each with an English fallback.
 */
#include "scenes/EconomyHudBuilder.h"

#include "economy/EnergyJams.h"
#include "economy/NoJamsPopupUI.h"
#include "economy/UserStatistics.h"
#include "economy/WebTimersManager.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "sdk/analytics/Analytics.h"
#include "ui/UiUtils.h"

#include <memory>
#include <random>
#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;
using Box = UiFactory::Box;

constexpr Color jamTint = Color::FromRgba8(214, 52, 110);

// An icon only draws: with raycastTarget off it does not catch a press meant for a button under
// it, as on the fruit group.
Image* Icon(GameObject& parent, std::string_view name, std::string_view sprite, Box box) {
    auto* image = UiFactory::Place(parent, name, box)->AddComponent<Image>();
    image->sprite = sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// A small round "!" badge; hidden until the jams manager shows it.
Image* WarningBadge(GameObject& parent, std::string_view name, Box box) {
    // The returned Image sits on the badge object itself, the same object that is switched off
    // below, so its holder can reach that object and show the disc and the mark together.
    GameObject* badge = UiFactory::Place(parent, name, box);
    auto* disc = badge->AddComponent<Image>();
    disc->sprite = "Circle";
    disc->color = UiTheme::warning;
    disc->raycastTarget = false;
    // The mark is a child of the badge, so switching the badge on or off takes the text with it.
    UiFactory::AddText(*UiFactory::Stretch(*badge, "Mark"), "!", 20, UiTheme::background, Align::MiddleCenter,
                       true);
    badge->SetActive(false);
    return disc;
}

// The callable is moved into the button and can run long after the builder has returned, so it
// must not capture the builder's locals by reference. The callers here capture Ref handles by
// value.
template <class Fn> void OnClick(Button* button, Fn fn) {
    button->onClick.AddPersistentListener(std::move(fn));
}

// Binds a member function and one fixed bool into a listener without arguments: Call(jams,
// &EnergyJams::FruitsPanelStatsShow, true) gives a closure that runs FruitsPanelStatsShow(true) on
// jams. The target is looked up again at each click, not kept as a bare pointer.
template <class T> auto Call(T& target, void (T::*method)(bool), bool value) {
    Ref<T> ref(&target);
    return [ref, method, value] {
        if (T* t = ref.Get())
            (t->*method)(value);
    };
}

} // namespace

// Needs a "UI" child under root, whose lookup is dereferenced directly below. The returned
// component lives on the "EnergyJams" object under root, so the scene keeps it and the caller does
// not delete it.
EnergyJams* EconomyHudBuilder::Build(GameObject& root, UiUtils& ui, SceneServices& services, WebSystem& web) {
    GameObject* holder = GameObject::Create("EnergyJams", &root);
    auto* timer = holder->AddComponent<WebTimersManager>();
    // The period until the server's first timer answer says otherwise.
    timer->maxJamTimer = static_cast<float>(services.config.GetDouble("economy.jam_period_seconds", 120.0));
    // The field jamTimeRequest exists on both components with different contents: the timer gets
    // the jamTimer path here, while EnergyJams gets the rewards path further down. Swapping them
    // would send each component to the other's endpoint.
    timer->jamTimeRequest = services.endpoints.paths.jamTimer;
    // The components keep plain pointers into services, so the services must outlive the scene's
    // objects.
    timer->requests = &services.requests;
    timer->endpoints = &services.endpoints;
    timer->webSystem = &web;
    auto* jams = holder->AddComponent<EnergyJams>();
    // BuildBar and BuildFruitsPanel reach the timer through this link to add their countdown
    // labels, so it must be set before they run; without it they skip the countdown.
    jams->jamsTimerManager = timer;
    jams->webSystem = &web;
    jams->requests = &services.requests;
    jams->endpoints = &services.endpoints;
    jams->jamTimeRequest = services.endpoints.paths.rewards;
    jams->jams3XGetRequest = services.endpoints.paths.jamBonus;
    // A fixed seed makes the bonus offers' draws repeat from run to run (scripts).
    if (int64_t seed = services.config.GetInt("economy.random_seed", 0)) {
        // The generator sits behind a shared_ptr so that copies of the callable advance one
        // sequence instead of each repeating it. A seed of 0 leaves random as it was. Only the low
        // 32 bits count: 4294967297 seeds the same as 1.
        auto engine = std::make_shared<std::mt19937>(static_cast<uint32_t>(seed));
        jams->random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    Analytics* analytics = &services.analytics;
    // Translates the jam manager's event for analytics: sink set means the currency was spent,
    // otherwise it was gained. The lambda holds a plain pointer, so analytics must outlive the jam
    // manager.
    jams->resourceEvent = [analytics](const EnergyJams::ResourceEvent& e) {
        analytics->ResourceEvent(e.sink ? ResourceFlow::Sink : ResourceFlow::Source, e.currency, e.amount,
                                 e.itemType, e.itemId);
    };

    // The bar goes first: BuildDiggingsPanel looks for EconomyBar/DiggingsButton and would attach
    // no opener if the button did not exist yet.
    BuildBar(root, *jams, services);
    GameObject* layer = root.FindChild("UI");
    BuildNoJamsPopup(*layer, ui, *jams, services);
    BuildFruitsPanel(*layer, ui, *jams, services);
    BuildDiggingsPanel(root, *layer, ui, web, services);
    return jams;
}

void EconomyHudBuilder::BuildBar(GameObject& root, EnergyJams& jams, SceneServices& services) {
    // The bar covers y 112 to 176 (112 + 64), which is exactly where GameScene::mapTop starts the
    // map. Changing barTop or barHeight means changing mapTop as well.
    GameObject* bar = UiFactory::Place(root, "EconomyBar", {0, barTop, Engine::canvasWidth, barHeight});
    UiFactory::Fill(*bar, UiTheme::track);

    // The three groups share the bar's width without overlapping: jams from 8 to 220, fruits from
    // 232 to 400, the diggings button from 408 to 530. A wider group has to take its room from a
    // neighbour.
    GameObject* jamGroup = UiFactory::Place(*bar, "Jams", {8, 4, 212, 56});
    Icon(*jamGroup, "Icon", "IconJam", {4, 6, 44, 44});
    jams.currJams = UiFactory::Label(*jamGroup, "Count", "0/8", {54, 2, 72, 30}, 22, UiTheme::text,
                                     Align::MiddleLeft, true);
    jams.jamsActive =
        UiFactory::Bar(*jamGroup, "FillTrack", {56, 38, 118, 10}, jamTint, UiTheme::surfaceRaised);
    jams.jamsWarning = WarningBadge(*jamGroup, "JamsWarning", {180, 14, 28, 28});
    // The countdown to the next jam, beside the count (the change popup covers it briefly).
    if (WebTimersManager* timer = jams.jamsTimerManager.Get())
        timer->jamText.emplace_back(UiFactory::Label(*jamGroup, "JamTimer", "00:00", {124, 4, 56, 30},
                                                     UiTheme::smallSize, UiTheme::muted,
                                                     Align::MiddleCenter));

    // "+1" / "-1" beside the count for a few seconds after a change.
    GameObject* change = UiFactory::Place(*jamGroup, "Change", {126, 4, 48, 28});
    // The bubble spans x 126 to 174 and the countdown 124 to 180. It is created after the
    // countdown, so it draws on top of it.
    UiFactory::Panel(*change, jamTint)->raycastTarget = false;
    jams.newJams = UiFactory::AddText(*UiFactory::Stretch(*change, "Text"), "", UiTheme::smallSize,
                                      Color::White(), Align::MiddleCenter, true);
    // The whole object is handed over as popupObj, so the coloured panel and its text appear and
    // vanish together.
    change->SetActive(false);
    jams.popupObj = change;

    // The fruit count opens the fruits panel.
    GameObject* fruitGroup = UiFactory::Place(*bar, "Fruits", {232, 4, 168, 56});
    auto* press = fruitGroup->AddComponent<Image>();
    // The transparent image shows nothing but gives the 168 by 56 group a surface that can be
    // pressed, so the button is not limited to the drawn parts.
    press->color = Color::Clear();
    auto* fruitButton = fruitGroup->AddComponent<Button>();
    OnClick(fruitButton, Call(jams, &EnergyJams::FruitsPanelStatsShow, true));
    Icon(*fruitGroup, "Icon", "IconFruit", {4, 6, 44, 44});
    // _fruits is a list because the count appears twice: here in the bar and again in the fruits
    // panel, which adds its own label.
    jams._fruits.emplace_back(UiFactory::Label(*fruitGroup, "Count", "0/24", {54, 12, 80, 32}, 22,
                                               UiTheme::text, Align::MiddleLeft, true));
    jams.fruitsWarning = WarningBadge(*fruitGroup, "FruitsWarning", {136, 14, 28, 28});

    // No listener is attached here, since the panel it opens does not exist yet.
    // BuildDiggingsPanel finds the button by this name, so a rename has to be made in both places.
    UiFactory::MakeButton(*bar, "DiggingsButton", services.config.GetString("economy.diggings", "Diggings"),
                          {408, 10, 122, 44}, UiTheme::neutral);
}

void EconomyHudBuilder::BuildNoJamsPopup(GameObject& layer, UiUtils& ui, EnergyJams& jams,
                                         SceneServices& services) {
    // The boxes below are measured inside the 440 by 330 card that Modal puts under the panel, not
    // on the canvas.
    GameObject* panel = UiFactory::Modal(layer, "NoJamsPopup", 440, 330);
    GameObject* card = panel->FindChild("Card");
    Icon(*card, "Icon", "IconJam", {28, 24, 56, 56});
    UiFactory::Label(*card, "Title", services.config.GetString("economy.no_jams_title", "Energy jams"),
                     {96, 30, 316, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    auto* popup = panel->AddComponent<NoJamsPopupUI>();
    popup->popupObj = panel;
    popup->infoText = UiFactory::Label(*card, "Text", "", {28, 96, 384, 110}, UiTheme::bodySize,
                                       UiTheme::text, Align::UpperLeft);
    // Both messages are handed over while infoText starts empty. Their fallbacks promise 3 jams,
    // which has to match the number passed to WatchAdAndGetJams below; so must any text set in the
    // config.
    popup->noJamsTextValue = services.config.GetString(
        "economy.no_jams_text",
        "You are out of energy jams. Watch a short video and get 3 jams to keep digging!");
    popup->hasJamsButNeedMore = services.config.GetString(
        "economy.few_jams_text", "Running low on jams? Watch a short video and get 3 more.");
    // The two buttons fill the card between equal margins: 28 + 184 = 212, a gap of 16, then 228 +
    // 184 = 412, which leaves 28 of the 440.
    Button* later =
        UiFactory::MakeButton(*card, "LaterButton", services.config.GetString("economy.later", "Later"),
                              {28, 238, 184, 60}, UiTheme::neutral);
    Button* watch = UiFactory::MakeButton(*card, "WatchVideoButton",
                                          services.config.GetString("economy.watch_video", "Watch video"),
                                          {228, 238, 184, 60}, UiTheme::accent);
    popup->viewAdsBtn = watch;
    popup->closePopupBtn = later;
    Ref<EnergyJams> jamsRef(&jams);
    // Written out as a lambda because Call binds only a bool, while this method takes the number
    // of jams.
    OnClick(watch, [jamsRef] {
        if (EnergyJams* j = jamsRef.Get())
            j->WatchAdAndGetJams(3);
    });
    OnClick(later, Call(*popup, &NoJamsPopupUI::ShowPanelLater, true));
    jams.noJamsPopup = popup;
    // Placed below the shared popup in the layer, so a message shown there is not hidden by this
    // panel.
    SharedUi::InsertBelowPopup(ui, *panel);
}

void EconomyHudBuilder::BuildFruitsPanel(GameObject& layer, UiUtils& ui, EnergyJams& jams,
                                         SceneServices& services) {
    GameObject* panel = UiFactory::Modal(layer, "FruitsPanel", 440, 410);
    GameObject* card = panel->FindChild("Card");
    Icon(*card, "Icon", "IconFruit", {28, 24, 56, 56});
    UiFactory::Label(*card, "Title", services.config.GetString("economy.fruits_title", "Fruits"),
                     {96, 30, 316, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    UiFactory::Label(*card, "CountLabel", services.config.GetString("economy.fruits_held", "Your fruits:"),
                     {28, 92, 150, 36}, UiTheme::bodySize, UiTheme::muted, Align::MiddleLeft);
    // The second label in _fruits, after the one in the bar; both start at the same placeholder.
    jams._fruits.emplace_back(UiFactory::Label(*card, "Count", "0/24", {180, 92, 232, 36}, UiTheme::bodySize,
                                               UiTheme::text, Align::MiddleLeft, true));
    // "Next jam in" rides on the countdown's object: both hide while no jam comes back.
    Text* nextJam = UiFactory::Label(*card, "NextJam", "00:00", {300, 270, 112, 36}, UiTheme::bodySize,
                                     UiTheme::text, Align::MiddleRight, true);
    // The offset is relative to the countdown, which starts at x 300: 300 - 272 = 28, the card's
    // left margin. The label ends where the countdown begins, and moving the countdown moves both.
    UiFactory::Label(nextJam->Object(), "Label", services.config.GetString("economy.next_jam", "Next jam in"),
                     {-272, 0, 272, 36}, UiTheme::bodySize, UiTheme::muted, Align::MiddleLeft);
    // Adds this label next to the bar's in the timer's list, so one timer serves both countdowns.
    if (WebTimersManager* timer = jams.jamsTimerManager.Get())
        timer->jamText.emplace_back(nextJam);
    UiFactory::Label(
        *card, "Text",
        services.config.GetString(
            "economy.fruits_text",
            "Jams come back one by one while you hold at least 3 fruits. Dig soil to find fruits, "
            "then tap a fruit cell to collect it."),
        {28, 134, 384, 130}, UiTheme::bodySize, UiTheme::muted, Align::UpperLeft);
    Button* close =
        UiFactory::MakeButton(*card, "CloseButton", services.config.GetString("economy.close", "Close"),
                              {28, 326, 384, 58}, UiTheme::accent);
    // Closing goes through the jam manager with false, the counterpart of the bar's call with
    // true, instead of switching the panel off directly.
    OnClick(close, Call(jams, &EnergyJams::FruitsPanelStatsShow, false));
    // The same panel doubles as the no-fruits popup, so both uses share its text and close button.
    jams.noFruitsPopup = panel;
    SharedUi::InsertBelowPopup(ui, *panel);
}

void EconomyHudBuilder::BuildDiggingsPanel(GameObject& root, GameObject& layer, UiUtils& ui, WebSystem& web,
                                           SceneServices& services) {
    GameObject* panel = UiFactory::Modal(layer, "DiggingsPanel", 440, 280);
    GameObject* card = panel->FindChild("Card");
    UiFactory::Label(*card, "Title",
                     services.config.GetString("economy.diggings_title", "Diggings on this map"),
                     {28, 24, 384, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    // The statistics component sits on the panel it reports in, so it is inactive whenever the
    // panel is hidden; the order of the steps in the two listeners below depends on that.
    auto* stats = panel->AddComponent<UserStatistics>();
    stats->refreshRate = services.config.GetDouble("economy.diggings_refresh_rate", 5.0);
    stats->webSystem = &web;
    stats->expandedInfo = panel;
    stats->mapDiggings = UiFactory::Label(*card, "MapDiggings", "Your Diggings: 0", {28, 88, 384, 40},
                                          UiTheme::bodySize, UiTheme::text);
    stats->diggingsLeft = UiFactory::Label(*card, "DiggingsLeft", "Diggings Left: 0", {28, 132, 384, 40},
                                           UiTheme::bodySize, UiTheme::text);
    Button* close =
        UiFactory::MakeButton(*card, "CloseButton", services.config.GetString("economy.close", "Close"),
                              {28, 198, 384, 58}, UiTheme::accent);
    // Both listeners copy these handles, so neither depends on this function's locals after it
    // returns.
    Ref<UserStatistics> statsRef(stats);
    Ref<GameObject> panelRef(panel);
    // The refresh runs on the panel itself: open it first, then start.
    if (GameObject* open = root.Find("EconomyBar/DiggingsButton")) {
        OnClick(open->GetComponent<Button>(), [statsRef, panelRef] {
            if (GameObject* p = panelRef.Get())
                p->SetActive(true);
            if (UserStatistics* s = statsRef.Get())
                s->EnableRefreshData();
        });
    }
    // The reverse of opening: the refresh is stopped while the panel is still active, and only
    // then is the panel hidden.
    OnClick(close, [statsRef, panelRef] {
        if (UserStatistics* s = statsRef.Get())
            s->DisableRefreshData();
        if (GameObject* p = panelRef.Get())
            p->SetActive(false);
    });
    SharedUi::InsertBelowPopup(ui, *panel);
}

} // namespace pixora
