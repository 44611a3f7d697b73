/*
 * Builds the mining displays of the game scene: coin stocks, slot statistics with the countdown,
 * the tap panel, and the rewards that fly to their counters. Each builder makes its widgets,
 * attaches the component that drives them and fills that component's fields from the widgets, the
 * [mining] settings and the shared services. The flights find their targets by path under root, so
 * the top bar and the economy bar must be built before Build runs. Callbacks look up their
 * component or manager at the moment they fire and do nothing if it is absent.
 */
#include "scenes/MiningHudBuilder.h"

#include "economy/EnergyJams.h"
#include "engine/AnimationController.h"
#include "engine/AssetCache.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "map/WebSystem.h"
#include "mining/ItemsAnimManager.h"
#include "mining/MapCoinsView.h"
#include "mining/MineTimerReducer.h"
#include "mining/MiningStatsGenerate.h"
#include "mining/MiningTimerPixel.h"
#include "protocol/EndpointConfig.h"
#include "protocol/UserDataManager.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/SoundSettings.h"
#include "ui/SoundsManager.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;
using Box = UiFactory::Box;

// Drawn over the map without taking its taps.
Image* Passive(Image* image) {
    image->raycastTarget = false;
    return image;
}

// Wrapping is off so that a value that grows, such as a count or a time, stays on one line instead
// of breaking inside its narrow box.
Text* PassiveLabel(GameObject& parent, std::string_view name, std::string_view value, Box box, int size,
                   Color color, Align align = Align::MiddleLeft, bool bold = false) {
    Text* text = UiFactory::Label(parent, name, value, box, size, color, align, bold);
    text->raycastTarget = false;
    text->wrap = false;
    return text;
}

// Looks the setting up by exact, case-sensitive name: "in_quad" is found, "InQuad" is not. An
// unknown name is logged and replaced by the default curve, so a typing error in the settings does
// not stop the scene from being built.
Ease EaseSetting(const Config& config) {
    // The flight's curve by its name in the tween library's list.
    static constexpr std::pair<std::string_view, Ease> names[] = {
        {"linear", Ease::Linear},           {"in_out_quad", Ease::InOutQuad}, {"in_quad", Ease::InQuad},
        {"out_quad", Ease::OutQuad},        {"in_out_sine", Ease::InOutSine}, {"in_back", Ease::InBack},
        {"in_out_cubic", Ease::InOutCubic}, {"out_back", Ease::OutBack},
    };
    std::string name = config.GetString("mining.items_ease", "in_out_quad");
    for (const auto& [key, ease] : names) {
        if (key == name)
            return ease;
    }
    Log::Warning("Settings: mining.items_ease \"" + name + "\" is not an easing curve; using in_out_quad");
    return Ease::InOutQuad;
}

} // namespace

// Returns an action that plays the clip through the holder's AudioSource. Calls for the same
// holder share one source, and an AudioSource that was already there keeps its output, since the
// sounds group is set just on a new one.
std::function<void()> MiningHudBuilder::Sound(GameObject& holder, std::string_view clip) {
    auto* source = holder.GetComponent<AudioSource>();
    if (!source) {
        source = holder.AddComponent<AudioSource>();
        source->SetOutput(std::string(SoundSettings::soundsGroup));
    }
    Ref<AudioSource> ref(source);
    // The clip is looked up by name at each call, so it need not be loaded when the action is
    // made; while it is not found, the call is silent. The name is stored as a string because the
    // view passed in may not outlive the action.
    return [ref, name = std::string(clip)] {
        AudioSource* s = ref.Get();
        if (!s)
            return;
        if (auto sound = Engine::Current().Assets().Get<AudioClip>(name))
            s->PlayOneShot(sound);
    };
}

// sounds may be null, in which case the tap button works without its sound. The flight layer goes
// under root rather than the map area, as its targets lie in the bars outside the map.
void MiningHudBuilder::Build(GameObject& root, GameObject& mapArea, SceneServices& services, WebSystem& web,
                             SoundsManager* sounds) {
    BuildCoinStocks(mapArea, services);
    BuildStats(mapArea, services, web);
    BuildTapTap(mapArea, services, sounds);
    BuildFlights(root, services);
}

MineTimerReducer* MiningHudBuilder::BuildTapTap(GameObject& mapArea, SceneServices& services,
                                                SoundsManager* sounds) {
    const Config& config = services.config;
    // The component is attached to this holder and not to the panel, so it stays active while the
    // panel is hidden.
    GameObject* holder = UiFactory::Stretch(mapArea, "MineTimerReducer");
    // Left of the zoom, focus and map buttons and above the joystick and the
    // direction buttons, so that no control stands under or over it; below
    // the notice bar, which announces the panel as it opens.
    constexpr float width = 380, target = 136;
    // The right edge is 24 + 380 = 404, which leaves 8 units before the focus button at x 412.
    // Check that button before widening the panel.
    GameObject* panel = UiFactory::Place(*holder, "TapTapPanel", {24, 216, width, 284});
    UiFactory::Panel(*panel, UiTheme::surface); // takes the taps that miss the target
    UiFactory::Label(*panel, "Title", config.GetString("mining.tap_tap_title", "Tap Tap!"),
                     {0, 10, width, 36}, UiTheme::titleSize, UiTheme::text, Align::MiddleCenter, true);
    UiFactory::Label(*panel, "Hint",
                     config.GetString("mining.tap_tap_hint", "Tap fast to shorten your mining"),
                     {0, 44, width, 24}, UiTheme::smallSize, UiTheme::muted, Align::MiddleCenter);

    // Centred: (380 - 136) / 2 = 122. The disc ends at 72 + 136 = 208, 10 above the meter at 218.
    GameObject* button = UiFactory::Place(*panel, "TapButton", {(width - target) / 2, 72, target, target});
    auto* disc = button->AddComponent<Image>();
    disc->sprite = "Circle";
    disc->color = UiTheme::accent;
    auto* tap = button->AddComponent<Button>();
    // The label covers the whole disc, so it has to be passive; otherwise it would take the taps
    // meant for the button beneath.
    PassiveLabel(*button, "Label", config.GetString("mining.tap_tap_button", "TAP"), {0, 0, target, target},
                 32, Color::White(), Align::MiddleCenter, true);

    auto* reducer = holder->AddComponent<MineTimerReducer>();
    reducer->tapTapObj = panel;
    reducer->sliderTop = UiFactory::Bar(*panel, "Meter", {(width - 320) / 2, 218, 320, 20}, UiTheme::success,
                                        UiTheme::surfaceRaised);
    reducer->countText = PassiveLabel(*panel, "Count", "-0 s", {0, 244, width, 32}, UiTheme::bodySize,
                                      UiTheme::text, Align::MiddleCenter, true);
    reducer->requestURL = services.endpoints.paths.reduceTimer;
    // The reducer keeps pointers to these two, so both must outlive it.
    reducer->requests = &services.requests;
    reducer->endpoints = &services.endpoints;
    reducer->showTime = static_cast<float>(config.GetDouble("mining.tap_tap_show_time", 8.0));
    reducer->checkDownTimer = static_cast<float>(config.GetDouble("mining.tap_tap_drain_period", 0.01));
    reducer->drainPerSecond = static_cast<float>(config.GetDouble("mining.tap_tap_drain_per_second", 0.6));
    // A sound for every tap: the tap target is one of the scene's sounding buttons.
    std::string clipName = config.GetString("mining.tap_tap_clip", "Pop");
    // The clip is fetched once, at build time, unlike in Sound. If it is not loaded by now, or
    // there is no sounds manager, taps stay silent but still count.
    if (auto clip = Engine::Current().Assets().Get<AudioClip>(clipName); clip && sounds)
        sounds->AddButton({tap, clip, SoundsPlayType::OneShot});
    Ref<MineTimerReducer> ref(reducer);
    tap->onClick.AddPersistentListener([ref] {
        if (MineTimerReducer* r = ref.Get())
            r->MineTimerReduce();
    });
    // Hidden last, once its parts are built and wired. The holder stays active.
    panel->SetActive(false);
    return reducer;
}

// Makes two neighbouring strips, the statistics and the countdown, plus the "+1" popup above them.
// The statistics component keeps a pointer to web and a link to the countdown component.
void MiningHudBuilder::BuildStats(GameObject& mapArea, SceneServices& services, WebSystem& web) {
    const Config& config = services.config;
    // The strip ends at 8 + 364 = 372, 8 units before the countdown at x 380; both share y 722 and
    // height 54, so move them together.
    GameObject* holder = UiFactory::Place(mapArea, "MiningStats", {8, 722, 364, 54});
    Passive(UiFactory::Panel(*holder, UiTheme::scrim));
    PassiveLabel(*holder, "SlotsLabel", config.GetString("mining.slots_label", "Slots"), {12, 0, 50, 54},
                 UiTheme::smallSize, UiTheme::muted);
    auto* stats = holder->AddComponent<MiningStatsGenerate>();
    stats->webSystem = &web;
    stats->miningPixels = PassiveLabel(*holder, "Slots", "15/15", {62, 0, 72, 54}, UiTheme::bodySize,
                                       UiTheme::text, Align::MiddleLeft, true);
    // The bar runs from 140 to 270 and the percentage from 272 to 352, which leaves the same
    // margin of 12 on the right as the label has on the left.
    stats->fillActiveImg =
        UiFactory::Bar(*holder, "Progress", {140, 21, 130, 12}, UiTheme::accent, UiTheme::surfaceRaised);
    stats->percentsValue = PassiveLabel(*holder, "Percent", "0%", {272, 0, 80, 54}, UiTheme::bodySize,
                                        UiTheme::text, Align::MiddleRight, true);
    stats->maxMiningQ = static_cast<int32_t>(config.GetInt("mining.max_mining_slots", 15));
    // Despite the field's name, this value comes from the stats_idle_fill setting and not from a
    // mining duration.
    stats->miningTime = static_cast<int32_t>(config.GetInt("mining.stats_idle_fill", 60));

    // A child of the map area, not of the strip, because it stands above it: 676 + 38 = 714, 8
    // units over the strip's top. It starts hidden, and the statistics get both the object to show
    // and the text to fill.
    GameObject* popup = UiFactory::Place(mapArea, "NewMining", {8, 676, 64, 38});
    Passive(UiFactory::Panel(*popup, UiTheme::success));
    stats->newInfo = PassiveLabel(*popup, "Text", "+1", {0, 0, 64, 38}, UiTheme::bodySize, Color::White(),
                                  Align::MiddleCenter, true);
    popup->SetActive(false);
    stats->popupObj = popup;

    // The mining countdown beside the statistics: the time left of the
    // player's pixel mining on this map, red in its last seconds.
    GameObject* timerHolder = UiFactory::Place(mapArea, "MiningTimer", {380, 722, 110, 54});
    // The component sits on the holder and the visible parts on the "Display" child, so the
    // countdown can be hidden through timerObjects without deactivating the component itself.
    auto* timer = timerHolder->AddComponent<MiningTimerPixel>();
    GameObject* display = UiFactory::Stretch(*timerHolder, "Display");
    Passive(UiFactory::Panel(*display, UiTheme::scrim));
    timer->timerText = PassiveLabel(*display, "Text", "00:00", {0, 0, 110, 54}, UiTheme::bodySize,
                                    UiTheme::text, Align::MiddleCenter, true);
    auto* anim = timer->timerText->Object().AddComponent<AnimationController>();
    anim->AddState({"Base Layer.Warning", 0.6, true});
    timer->textAnim = anim;
    timer->timerObjects = display;
    stats->miningTimer = timer;
}

// Both stocks are stretched over the same strip and would be drawn on top of each other, so one at
// a time may be active. The view receives both groups and the time between changes.
void MiningHudBuilder::BuildCoinStocks(GameObject& mapArea, SceneServices& services) {
    GameObject* holder = UiFactory::Place(mapArea, "MapCoins", {8, 8, 168, 30});
    Passive(UiFactory::Panel(*holder, UiTheme::scrim));
    auto* view = holder->AddComponent<MapCoinsView>();
    view->changeTime = static_cast<float>(services.config.GetDouble("mining.coin_view_change_time", 2.0));
    // Builds one group and writes its object and text straight into the view's fields through the
    // two reference parameters. The captures by reference are fine because the lambda is called
    // only within this function.
    auto stock = [&](std::string_view name, Color tint, Ref<GameObject>& object, Ref<Text>& text) {
        GameObject* group = UiFactory::Stretch(*holder, name);
        auto* icon = Passive(UiFactory::Place(*group, "Icon", {8, 3, 24, 24})->AddComponent<Image>());
        icon->sprite = "IconCoin";
        icon->color = tint;
        icon->preserveAspect = true;
        text = PassiveLabel(*group, "Text", "0/0", {38, 0, 124, 30}, UiTheme::smallSize, UiTheme::text,
                            Align::MiddleLeft, true);
        object = group;
    };
    stock("AurCoins", UiTheme::coinGold, view->aurCoins, view->aurText);
    stock("LuckyCoins", UiTheme::coinLucky, view->luckyCoins, view->luckyText);
    // Gold coins are shown first. This has to follow the stock calls, which set view->luckyCoins.
    view->luckyCoins->SetActive(false);
}

// Sets up the flying items and where each reward goes. Every destination names its reward and
// carries its target icon and callbacks; the number passed to the callbacks is ignored here.
void MiningHudBuilder::BuildFlights(GameObject& root, SceneServices& services) {
    const Config& config = services.config;
    GameObject* layer = UiFactory::Stretch(root, "ItemsLayer");
    auto* items = layer->AddComponent<ItemsAnimManager>();
    // Flying items are passive, as they cross controls that must stay usable. The fruit icon is
    // the template's own picture; destinations bring theirs along.
    items->coinTemplate = Template::Make("Item", [](GameObject& item) {
        item.Transform().SetSizeDelta({36, 36});
        auto* image = Passive(item.AddComponent<Image>());
        image->sprite = "IconFruit";
        image->preserveAspect = true;
    });
    // The fruit counter's icon, also the target of the "Fruit" destination below. If the economy
    // bar's objects are renamed, both paths have to change.
    items->target = root.Find("EconomyBar/Fruits/Icon");
    items->parent = layer;
    items->maxCoins = static_cast<int32_t>(config.GetInt("mining.items_pool", 10));
    items->minAnimDuration = static_cast<float>(config.GetDouble("mining.items_min_duration", 0.7));
    items->maxAnimDuration = static_cast<float>(config.GetDouble("mining.items_max_duration", 1.1));
    items->spread = static_cast<float>(config.GetDouble("mining.items_spread", 24.0));
    items->easeType = EaseSetting(config);
    items->onItemLanded = Sound(*layer, "Coin");
    items->maxRewardItems = static_cast<int32_t>(config.GetInt("mining.reward_flight_items", 5));

    // A mined pixel's coins and jams fly to their counters, drawn as the
    // counter's own icon; each counter's owner changes it as they land.
    auto destination = [&](std::string_view reward, std::string_view icon) -> ItemsAnimManager::Destination& {
        // Use the returned reference before calling this again: adding another destination may
        // move the earlier ones.
        ItemsAnimManager::Destination& d = items->destinations.emplace_back();
        d.reward = reward;
        d.target = root.Find(icon);
        // Without a target, or without an Image on it, the sprite and colour keep their defaults.
        // The counter's icon must already have its picture, since it is read here once.
        if (const Image* image = d.target ? d.target->GetComponent<Image>() : nullptr) {
            d.sprite = image->sprite;
            d.color = image->color;
        }
        return d;
    };
    // Whatever is not "Aur Coin" gets the lucky counter's path, so a third name in this list would
    // need a path of its own.
    for (std::string_view reward : {"Aur Coin", "Lucky Coin"}) {
        ItemsAnimManager::Destination& coins =
            destination(reward, reward == "Aur Coin" ? "TopBar/AurCoins/Icon" : "TopBar/LuckyCoins/Icon");
        // Take-off and landing form a pair and pass the same reward name, so the user data can
        // match the coins that land with those that took off.
        coins.onTakeOff = [name = std::string(reward)](int32_t) {
            if (UserDataManager* user = UserDataManager::Existing())
                user->CoinsTakeOff(name);
        };
        coins.onLanded = [name = std::string(reward)](int32_t) {
            if (UserDataManager* user = UserDataManager::Existing())
                user->CoinsLanded(name);
        };
    }
    // Collected fruits fly to the fruit counter, which moves as they land.
    ItemsAnimManager::Destination& fruits = destination("Fruit", "EconomyBar/Fruits/Icon");
    // Fruits use the same pair of calls, but on EnergyJams and without a name.
    fruits.onTakeOff = [](int32_t) {
        if (EnergyJams* jams = EnergyJams::Instance())
            jams->FruitsTakeOff();
    };
    fruits.onLanded = [](int32_t) {
        if (EnergyJams* jams = EnergyJams::Instance())
            jams->FruitsLanded();
    };
    // The jam count is the server's: it is fetched as the jam lands.
    destination("Jam", "EconomyBar/Jams/Icon").onLanded = [](int32_t) {
        // Jams set no take-off callback; the landing alone triggers the request for the new count.
        if (EnergyJams* jams = EnergyJams::Instance())
            jams->GetUserRewardsServer();
    };
}

} // namespace pixora
