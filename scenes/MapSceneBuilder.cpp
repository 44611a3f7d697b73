#include "scenes/MapSceneBuilder.h"

#include "engine/AnimationController.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "map/MapGridTap.h"
#include "map/WebSystem.h"
#include "mining/FruitsState.h"
#include "mining/MapBlock.h"
#include "mining/MapBlockLayout.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"

#include <memory>
#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;
using Part = MapBlockLayout::Part;

// The lazy parts of a cell, by slot: the two looks of their own and the
// holder of the overlays.
enum Slot : uint16_t { FruitSlot, OtherIsMiningSlot, OverlaySlot, SlotCount };

// topUpMined by position: 1 own mining, 2 own queued, 7 other queued; the
// reward overlays are found by name.
constexpr const char* topUpNames[8] = {"Highlight", "Mining",       "Queued", "Jam",
                                       "AurCoin",   "LuckyCoins5+", "Done",   "OtherQueued"};

constexpr Color otherTint = Color::FromRgba8(150, 96, 220);
constexpr Color miningTint = Color::FromRgba8(40, 70, 150, 200);
constexpr Color queuedTint = Color::FromRgba8(120, 84, 20, 210);

Image* Picture(GameObject& object, const char* sprite, Color color = Color::White()) {
    auto* image = object.AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

GameObject* Hidden(GameObject* object) {
    object->SetActive(false);
    return object;
}

// A reward overlay: an icon over the dug look, with a "text" child for the count.
void RewardOverlay(GameObject& overlay, const char* icon, Color tint, bool withCount) {
    Picture(overlay, "CellDug");
    GameObject* picture = UiFactory::Stretch(overlay, "Icon", withCount ? 12 : 8);
    Picture(*picture, icon, tint)->preserveAspect = true;
    picture->Transform().SetAnchoredPosition({0, withCount ? 6.0f : 0.0f});
    if (withCount) {
        GameObject* label = UiFactory::Place(overlay, "text", {0, 38, MapSceneBuilder::defaultCellSize, 22});
        label->Transform().SetAnchors({0, 0}, {1, 0});
        label->Transform().SetPivot({0.5f, 0});
        label->Transform().SetSizeDelta({0, 22});
        label->Transform().SetAnchoredPosition({0, 1});
        UiFactory::AddText(*label, "0", 18, UiTheme::text, Align::MiddleCenter, true);
    }
}

// "00" ":" "07": minutes and seconds are two texts around a colon.
GameObject* TimerView(GameObject& parent, const char* minutesText, const char* secondsText) {
    GameObject* timer = UiFactory::Stretch(parent, "TimerView");
    GameObject* minutes = UiFactory::Stretch(*timer, "Minutes");
    minutes->Transform().SetAnchors({0, 0}, {0.46f, 1});
    UiFactory::AddText(*minutes, minutesText, 17, UiTheme::text, Align::MiddleRight, true);
    GameObject* colon = UiFactory::Stretch(*timer, "Colon");
    colon->Transform().SetAnchors({0.46f, 0}, {0.54f, 1});
    UiFactory::AddText(*colon, ":", 17, UiTheme::text, Align::MiddleCenter, true);
    GameObject* seconds = UiFactory::Stretch(*timer, "Seconds");
    seconds->Transform().SetAnchors({0.54f, 0}, {1, 1});
    UiFactory::AddText(*seconds, secondsText, 17, UiTheme::text, Align::MiddleLeft, true);
    return timer;
}

// The own mining overlay: the progress fill, the percent view and the timer
// view (shown in turn while the cell counts).
void MiningOverlay(GameObject& overlay) {
    Picture(overlay, "CellDug");
    GameObject* fill = UiFactory::Stretch(overlay, "Fill", 3);
    auto* fillImage = Picture(*fill, "", miningTint);
    fillImage->fillMethod = Image::FillMethod::Vertical;
    fillImage->SetFillAmount(0.0f);
    fillImage->raycastTarget = false;
    GameObject* percents = UiFactory::Stretch(overlay, "PercentsView");
    UiFactory::AddText(*UiFactory::Stretch(*percents, "Percents"), "0", 20, UiTheme::text,
                       Align::MiddleCenter, true);
    Hidden(TimerView(overlay, "00:00", ""));
}

void QueuedOverlay(GameObject& overlay, Color tint) {
    Picture(overlay, "CellDug");
    Picture(*UiFactory::Stretch(overlay, "Tint", 3), "", tint)->raycastTarget = false;
    UiFactory::AddText(*UiFactory::Stretch(overlay, "Label"), "...", 22, UiTheme::text, Align::MiddleCenter,
                       true);
}

void Fill(GameObject& root) {
    RectTransform& t = root.Transform();
    t.SetAnchors({0, 0}, {1, 1});
    t.SetSizeDelta({0, 0});
    t.SetAnchoredPosition({0, 0});
}

// The fruit count in the view's top left corner.
void BuildFruitCount(GameObject& count) {
    RectTransform& t = count.Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetSizeDelta({40, 20});
    t.SetAnchoredPosition({4, -2});
    UiFactory::AddText(count, "", 16, UiTheme::text, Align::MiddleLeft, true);
}

// The fruit view: the fruit picture is the get button; its count sits in a
// corner, built the first time a count is shown (most fruits never show one).
void BuildFruitView(GameObject& view, const std::shared_ptr<const Template>& count) {
    Fill(view);
    auto* fruits = view.AddComponent<FruitsState>();
    Picture(view, "CellFruit");
    fruits->_fruitsObj = &view;
    fruits->_getButton = view.AddComponent<Button>();
    view.ReserveLazyChildren(1);
    fruits->countSlot = view.AddLazyChild(count);
}

void BuildOtherIsMining(GameObject& look) {
    Fill(look);
    Picture(look, "CellDug");
    Picture(*UiFactory::Stretch(look, "Avatar", 10), "Avatar", otherTint)->preserveAspect = true;
}

// The holder of the overlays: the dirt of a dig, the eight topUpMined
// overlays, the check-reward overlay and the dig animation, in drawing order.
void BuildOverlays(GameObject& root) {
    Fill(root);
    Picture(*Hidden(UiFactory::Stretch(root, "DirtBlock")), "CellSoil", Color::FromRgba8(150, 104, 66));
    for (const char* name : topUpNames) {
        GameObject* overlay = Hidden(UiFactory::Stretch(root, name));
        std::string_view n = name;
        if (n == "Mining")
            MiningOverlay(*overlay);
        else if (n == "Queued")
            QueuedOverlay(*overlay, queuedTint);
        else if (n == "OtherQueued")
            QueuedOverlay(*overlay, Color::FromRgba8(90, 56, 140, 210));
        else if (n == "Jam")
            RewardOverlay(*overlay, "IconJam", Color::White(), false);
        else if (n == "AurCoin")
            RewardOverlay(*overlay, "IconCoin", UiTheme::coinGold, true);
        else if (n == "LuckyCoins5+")
            RewardOverlay(*overlay, "IconCoin", UiTheme::coinLucky, true);
        else if (n == "Done")
            RewardOverlay(*overlay, "Check", UiTheme::success, false);
        else
            Picture(*overlay, "Panel", Color::FromRgba8(255, 255, 255, 60))->raycastTarget = false;
    }
    GameObject* check = Hidden(UiFactory::Stretch(root, "CheckReward"));
    Picture(*check, "", Color::FromRgba8(20, 24, 30, 170));
    // The reward is being checked: a "?" over the timer, which counts on (00, 01, 02).
    GameObject* label = UiFactory::Stretch(*check, "Label");
    label->Transform().SetAnchors({0, 0.45f}, {1, 1});
    UiFactory::AddText(*label, "?", 28, UiTheme::coinGold, Align::MiddleCenter, true);
    TimerView(*check, "00", "00")->Transform().SetAnchors({0, 0}, {1, 0.5f});
    GameObject* dig = Hidden(UiFactory::Stretch(root, "DigAnim", 10));
    Picture(*dig, "Circle", Color::FromRgba8(255, 236, 200, 160))->raycastTarget = false;
    auto* animation = dig->AddComponent<AnimationController>();
    animation->AddState({"Base Layer.Dig", 0.5, true});
}

} // namespace

std::shared_ptr<MapBlockLayout> MapSceneBuilder::Layout() {
    using Kind = MapBlockLayout::Part::Kind;
    auto inOverlays = [](const char* path) { return Part{Kind::InSlot, OverlaySlot, path, nullptr}; };
    auto layout = std::make_shared<MapBlockLayout>();
    Part soil{Kind::Ground, 0, nullptr, "CellSoil"};
    Part dug{Kind::Ground, 0, nullptr, "CellDug"};
    Part other{Kind::Slot, OtherIsMiningSlot, nullptr, nullptr};
    // Every base look is in blockStates, so hiding every look leaves none behind.
    layout->blockStates = {soil, dug, other};
    for (const char* name : topUpNames)
        layout->topUpMined.push_back(inOverlays(name));
    layout->animPixora = inOverlays("DigAnim");
    layout->dirtBlock = inOverlays("DirtBlock");
    layout->emptyPixel = dug;
    layout->otherIsMining = other;
    layout->checkRewardState = inOverlays("CheckReward");
    layout->percentsViewMode = inOverlays("Mining/PercentsView");
    layout->timerViewMode = inOverlays("Mining/TimerView");
    layout->percentsText = inOverlays("Mining/PercentsView/Percents");
    layout->minutesText = inOverlays("Mining/TimerView/Minutes");
    layout->secondsText = inOverlays("Mining/TimerView/Seconds");
    layout->imgFill = inOverlays("Mining/Fill");
    layout->finishMinutesText = inOverlays("CheckReward/TimerView/Minutes");
    layout->finishSecondsText = inOverlays("CheckReward/TimerView/Seconds");
    layout->fruitsView = Part{Kind::Slot, FruitSlot, nullptr, nullptr};
    return layout;
}

std::shared_ptr<const Template> MapSceneBuilder::CellTemplate(const Config& config) {
    std::shared_ptr<MapBlockLayout> parts = Layout();
    parts->startMiningAnimTime = static_cast<float>(config.GetDouble("map.start_mining_anim_time", 2.0));
    parts->finishCheckTime = static_cast<float>(config.GetDouble("map.finish_check_time", 3.0));
    std::shared_ptr<const MapBlockLayout> layout = std::move(parts);
    auto count = Template::Make("Count", BuildFruitCount);
    auto fruit = Template::Make("Fruit", [count](GameObject& view) { BuildFruitView(view, count); });
    auto other = Template::Make("OtherIsMining", BuildOtherIsMining);
    auto overlays = Template::Make("Overlays", BuildOverlays);
    // The template owns the layout its cells point at; whoever instantiates it
    // keeps it alive while its cells exist (WebSystem has the scene keep it).
    return Template::Make("Pixel", [=](GameObject& root) {
        auto* cell = root.AddComponent<MapBlock>();
        cell->layout = layout.get();
        // The ground: the soil or dug-out look, off while the cell shows neither.
        auto* ground = root.AddComponent<Image>();
        ground->sprite = "CellSoil";
        ground->SetEnabled(false);
        root.ReserveLazyChildren(SlotCount);
        root.AddLazyChild(fruit);
        root.AddLazyChild(other);
        root.AddLazyChild(overlays);
    });
}

void MapSceneBuilder::Build(GameObject& mapArea, UiUtils& ui, SceneServices& services, WebSystem& web) {
    (void)ui;
    const Config& config = services.config;
    auto cellSize = static_cast<float>(config.GetDouble("map.cell_size", defaultCellSize));
    auto spacing = static_cast<float>(config.GetDouble("map.cell_spacing", defaultCellSpacing));

    GameObject* view = UiFactory::Stretch(mapArea, "MapScrollView");
    UiFactory::Fill(*view, UiTheme::track);
    view->AddComponent<Mask>();
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->movement = ScrollView::Movement::Clamped;

    GameObject* content = GameObject::Create("Content", view);
    RectTransform& t = content->Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetAnchoredPosition({0, 0});
    t.SetSizeDelta({0, 0});
    // A press on a cell lands on the grid, which mines the cell under it.
    content->AddComponent<MapGridTap>();
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({cellSize, cellSize});
    grid->SetSpacing({spacing, spacing});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 1);
    scroll->content = content;
    scroll->viewport = view;

    // The online count on a pill over the map's top-right corner.
    GameObject* pill = UiFactory::Place(mapArea, "OnlinePill", {396, 8, 136, 30});
    UiFactory::Panel(*pill, UiTheme::scrim)->raycastTarget = false;
    Text* online = UiFactory::Label(mapArea, "OnlineUsers", "Online: 0", {404, 8, 120, 30},
                                    UiTheme::smallSize, UiTheme::text, Align::MiddleCenter, true);
    online->raycastTarget = false;

    web.requests = &services.requests;
    web.endpoints = &services.endpoints;
    web.mapEditorState = config.GetBool("map.map_editor_state", false);
    web.defaultPos = static_cast<int32_t>(config.GetInt("map.default_pos", 4));
    web.testMapJoin = static_cast<int32_t>(config.GetInt("map.test_map_join", 0));
    web.onlineUsers = online;
    web.mapScrollView = scroll;
    web.blockTemplate = CellTemplate(config);
}

} // namespace pixora
