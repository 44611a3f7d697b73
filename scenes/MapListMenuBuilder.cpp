/*
 * Builds the map list menu, its entry templates and the developers' map tools, then leaves the
 * work to components: MapListBlock runs an entry, MapsManager runs the tools, and WebSystem
 * receives the grid and both templates. Build makes the menu first, because the tools put their
 * button on its card, and adds the ways in last. Opening the list from there also asks WebSystem
 * to fetch it. Whether the player may leave without a choice is kept in one place, the backdrop
 * button's interactable state, which the Close button reads too. Listeners hold Refs or look up
 * the UI singletons when they run, so a destroyed target is skipped.
 */
#include "scenes/MapListMenuBuilder.h"

#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "map/MapListBlock.h"
#include "map/MapsManager.h"
#include "map/WebSystem.h"
#include "scenes/MenuBuilder.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/UIMenus.h"
#include "ui/UiUtils.h"

#include <string>

namespace pixora {
namespace {

using Align = Text::Alignment;
using Box = UiFactory::Box;

// Returns the value text alone, since the icon and the caption do not change after this. The value
// takes the bare name and the other two add a suffix to it, so "AurCoins" gives "AurCoinsIcon",
// "AurCoinsCaption" and "AurCoins". The icon is 26 high and starts 2 below y, which centres it in
// the 30 high row.
Text* CoinRow(GameObject& entry, std::string_view name, float y, Color tint, std::string_view caption) {
    auto* icon =
        UiFactory::Place(entry, std::string(name) + "Icon", {16, y + 2, 26, 26})->AddComponent<Image>();
    icon->sprite = "IconCoin";
    icon->color = tint;
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    UiFactory::Label(entry, std::string(name) + "Caption", caption, {48, y, 110, 30}, UiTheme::smallSize,
                     UiTheme::muted);
    return UiFactory::Label(entry, name, "0/0", {160, y, 140, 30}, UiTheme::bodySize, UiTheme::text,
                            Align::MiddleLeft, true);
}

// Opens the list; interactable says whether a tap beside it closes it.
void OpenList(bool interactable) {
    // The menus are looked up at the moment of the tap, not when the listener is made, and without
    // an instance the call does nothing.
    if (UIMenus* menus = UIMenus::Instance())
        menus->OpenMenuByName(MapListMenuBuilder::menuName, interactable);
}

} // namespace

// The captions are read from the settings here and copied into the template's function, so
// building an entry later needs no Config. The device is kept as a bare pointer and has to outlive
// the entries made from the template.
std::shared_ptr<const Template> MapListMenuBuilder::EntryTemplate(const Config& config, Device* device,
                                                                  bool upcoming,
                                                                  std::function<void()> onJoin) {
    std::string joinedCaption = config.GetString("map_list.joined", "Joined");
    std::string notifyCaption = config.GetString("map_list.notify", "Notify me");
    std::string subscribedCaption = config.GetString("map_list.subscribed", "Subscribed");
    std::string opensCaption = config.GetString("map_list.opens", "Opens");
    return Template::Make(upcoming ? "UpcomingMap" : "ActiveMap", [=](GameObject& root) {
        // The same size is given to the grid's cells in BuildMenu; change both through the two
        // constants, or the fixed positions below no longer fit the cell.
        root.Transform().SetSizeDelta({entryWidth, entryHeight});
        UiFactory::Panel(root, upcoming ? UiTheme::surface : UiTheme::fieldFace)->raycastTarget = false;
        auto* entry = root.AddComponent<MapListBlock>();
        entry->device = device;
        entry->nameText =
            UiFactory::Label(root, "Name", "", {16, 10, 330, 34}, 23, UiTheme::text, Align::MiddleLeft, true);
        // A long name must stay on one line: its box ends at 346, just before the id at 352, and
        // the coin rows begin at 50, right below it.
        entry->nameText->wrap = false;
        entry->idText = UiFactory::Label(root, "Id", "", {352, 10, 76, 30}, UiTheme::smallSize,
                                         UiTheme::muted, Align::MiddleRight);
        // The rows are 30 high with a gap of 4: the first covers 50 to 80, the second 84 to 114,
        // inside the entry height of 128.
        entry->aurCoinsText = CoinRow(root, "AurCoins", 50, UiTheme::coinGold, "Aur Coins");
        entry->luckyCoinsText = CoinRow(root, "LuckyCoins", 84, UiTheme::coinLucky, "Lucky Coins");
        Button* button =
            UiFactory::MakeButton(root, "JoinButton", upcoming ? notifyCaption : joinedCaption,
                                  {300, 58, 128, 52}, upcoming ? UiTheme::neutral : UiTheme::accent);
        entry->joinBtn = button;
        if (upcoming) {
            // Upcoming maps cannot be played yet: their button subscribes the
            // player instead, and its caption is its own.
            UiFactory::Label(root, "OpensCaption", opensCaption, {300, 14, 60, 26}, UiTheme::smallSize,
                             UiTheme::warning);
            entry->openInTimeText =
                UiFactory::Label(root, "OpenInTime", "", {160, 40, 268, 20}, UiTheme::smallSize,
                                 UiTheme::warning, Align::MiddleRight);
            // The id text is still made and handed to the entry, so the entry can fill it in
            // either case. It is hidden because its box starts at 352, while the "Opens" caption
            // runs from 300 to 360.
            entry->idText->Object().SetActive(false);
            UiFactory::OnClick(button, *entry, &MapListBlock::SubscribeUserToMap);
            // The callback is stored in the entry and may run after the button or its label is
            // gone, so it holds Refs and checks each on its own.
            Ref<Button> buttonRef(button);
            Ref<Text> label(button->Object().FindChild("Label")->GetComponent<Text>());
            // Runs once the entry reports the subscription. Turning the button off keeps a second
            // press from subscribing again, and nothing in this builder turns it back on.
            entry->onSubscribed = [buttonRef, label, subscribedCaption] {
                if (Button* b = buttonRef.Get())
                    b->SetInteractable(false);
                if (Text* t = label.Get())
                    t->text = subscribedCaption;
            };
        } else {
            // The entry of the map the player is on keeps this look: the list
            // makes every other entry joinable.
            button->SetInteractable(false);
            // Handed over for open maps alone; an upcoming entry changes its caption through
            // onSubscribed instead.
            entry->joinBtnText = button->Object().FindChild("Label")->GetComponent<Text>();
            // Added before JoinMap so that it runs first: the list is closed by the time the join
            // starts. An empty onJoin is left out, because calling an empty std::function throws.
            if (onJoin)
                button->onClick.AddPersistentListener(onJoin);
            UiFactory::OnClick(button, *entry, &MapListBlock::JoinMap);
        }
    });
}

// The root needs a child named "UI", which becomes the parent of the tools panel. The order of the
// first calls is fixed: BuildMapTools places its button on the card that BuildMenu creates.
void MapListMenuBuilder::Build(GameObject& root, GameObject& mapArea, UiUtils& ui, SceneServices& services,
                               WebSystem& web, std::vector<Ref<GameObject>>& devObjects) {
    GameObject* layer = root.FindChild("UI");
    GameObject* menu = BuildMenu(ui, services, web);
    BuildMapTools(*layer, *menu->FindChild("Card"), ui, services, web, devObjects);

    // The ways into the list: a button at the map's right edge, under the
    // zoom buttons, and an entry of the game menu. Both fetch the list anew.
    Ref<WebSystem> webRef(&web);
    // One listener serves both ways in. The menu opens first and the fetch follows, so the player
    // sees the list at once and the entries arrive while it is open. True leaves the backdrop
    // usable as a way out.
    auto openList = [webRef] {
        OpenList(true);
        if (WebSystem* w = webRef.Get())
            w->AddMapsInGrid();
    };
    // The button keeps 16 units from the right edge: in a map area 540 wide it starts at 540 - 16
    // - 104 = 420.
    float right = mapArea.Transform().SizeDelta().x;
    std::string caption = services.config.GetString("map_list.open", "Maps");
    Button* open = UiFactory::MakeButton(mapArea, "MapsButton", caption, {right - 16 - 104, 380, 104, 44},
                                         UiTheme::accent);
    open->onClick.AddPersistentListener(openList);
    MenuBuilder::AddEntry("MapsEntry", caption, openList);
}

// Besides returning the menu, this fills the list fields and the open callback of the WebSystem,
// which has to be done before the list is fetched.
GameObject* MapListMenuBuilder::BuildMenu(UiUtils& ui, SceneServices& services, WebSystem& web) {
    const Config& config = services.config;
    // A tap beside the card closes the list, unless the player must choose a map.
    GameObject* menu = MenuBuilder::Menu(ui, menuName, 492, 780);
    Button* background = menu->FindChild("Background")->GetComponent<Button>();
    GameObject* card = menu->FindChild("Card");
    UiFactory::Label(*card, "Title", config.GetString("map_list.title", "Maps"), {24, 18, 300, 44},
                     UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    UiFactory::Label(*card, "Subtitle", config.GetString("map_list.subtitle", "Pick a map to dig on"),
                     {24, 60, 300, 26}, UiTheme::smallSize, UiTheme::muted);

    // As wide as an entry, so there is nothing to scroll sideways. In height it shows four
    // entries, 4 * 128 + 3 * 10 = 542, and the top 30 units of a fifth after the next gap, a hint
    // that the list goes on.
    GameObject* viewport = UiFactory::Place(*card, "List", {24, 100, 444, 582});
    viewport->AddComponent<Mask>();
    UiFactory::Fill(*viewport, Color::Clear());
    auto* scroll = viewport->AddComponent<ScrollView>();
    scroll->horizontal = false;
    scroll->movement = ScrollView::Movement::Clamped;
    GameObject* content = GameObject::Create("Content", viewport);
    RectTransform& t = content->Transform();
    // Anchor and pivot are both the top left corner, so the top edge stays in place and added rows
    // extend the content downwards.
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0, 1});
    t.SetAnchoredPosition({0, 0});
    t.SetSizeDelta({entryWidth, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({entryWidth, entryHeight});
    grid->SetSpacing({0, 10});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 1);
    scroll->content = content;
    scroll->viewport = viewport;

    Button* close = UiFactory::MakeButton(*card, "CloseButton", config.GetString("map_list.close", "Close"),
                                          {24, 700, 444, 56}, UiTheme::neutral);
    // The close button follows the backdrop: while the player must choose a
    // map it only says so.
    Ref<Button> backgroundRef(background);
    std::string chooseFirst = config.GetString("map_list.choose_first", "Choose a map to play on first!");
    close->onClick.AddPersistentListener([backgroundRef, chooseFirst] {
        Button* bg = backgroundRef.Get();
        // The backdrop is not interactable just when the list was opened with false, so its state
        // tells whether a choice is required. The return skips the close below. If the backdrop is
        // gone, the menu closes normally.
        if (bg && !bg->Interactable()) {
            if (UiUtils* u = UiUtils::Instance())
                u->TopNotification(chooseFirst, 3.0, 0.0);
            return;
        }
        if (UIMenus* menus = UIMenus::Instance())
            menus->CloseMenuByName(menuName);
    });

    // The map world opens the list when its map is gone: the player must pick one.
    web.openMenuByName = [](std::string_view name) {
        // False disables the backdrop, and through it the Close button. The way out is then a
        // join, whose callback below closes the menu without looking at the backdrop.
        if (UIMenus* menus = UIMenus::Instance())
            menus->OpenMenuByName(name, false);
    };
    web.mapsList.mapsGridContent = content;
    // A join closes the list: the new map loads behind the interstitial.
    web.mapsList.activeMap = EntryTemplate(config, &services.device, false, [] {
        if (UIMenus* menus = UIMenus::Instance())
            menus->CloseMenuByName(menuName);
    });
    // No onJoin is passed: a subscription leaves the player on the current map, so the list stays
    // open.
    web.mapsList.inactiveMap = EntryTemplate(config, &services.device, true);
    return menu;
}

// The manager sits on the panel it serves and borrows the request layer and the endpoints, which
// must outlive it. The card is the list's, used for the opening button; the tools have a card of
// their own.
void MapListMenuBuilder::BuildMapTools(GameObject& layer, GameObject& card, UiUtils& ui,
                                       SceneServices& services, WebSystem& web,
                                       std::vector<Ref<GameObject>>& devObjects) {
    const Config& config = services.config;
    GameObject* panel = UiFactory::Modal(layer, "MapToolsPanel", 460, 560);
    GameObject* tools = panel->FindChild("Card");
    UiFactory::Label(*tools, "Title", config.GetString("map_tools.title", "Map tools"), {28, 20, 404, 44},
                     UiTheme::titleSize, UiTheme::text, Align::MiddleLeft, true);
    auto* manager = panel->AddComponent<MapsManager>();
    manager->requests = &services.requests;
    manager->endpoints = &services.endpoints;
    manager->createMapData.name = config.GetString("map_tools.name", "New map");
    // Mind the axes: x_size takes the number of rows and y_size the cells in a row, so 20 rows of
    // 30 cells are x_size 20 and y_size 30.
    manager->createMapData.x_size = static_cast<int32_t>(config.GetInt("map_tools.rows", 20));
    manager->createMapData.y_size = static_cast<int32_t>(config.GetInt("map_tools.cells_per_row", 20));
    manager->createMapData.users = static_cast<int32_t>(config.GetInt("map_tools.users", 0));
    manager->mapIdDelete = static_cast<int32_t>(config.GetInt("map_tools.map_id_delete", 0));
    // The field member is a reference to the manager's own Ref, so the loop below can create an
    // input and store it in the right place.
    struct Row {
        const char* name;
        const char* caption;
        float y;
        Ref<InputField>& field;
        InputField::ContentType type;
    };
    using CT = InputField::ContentType;
    // The first four inputs lie 54 apart above the Create button at 296; the map id stands apart
    // at 366 because it belongs to the Deactivate button at 424.
    const Row rows[] = {{"NameField", "Name", 76, manager->nameField, CT::Standard},
                        {"RowsField", "Rows", 130, manager->rowsField, CT::IntegerNumber},
                        {"ColumnsField", "Cells per row", 184, manager->columnsField, CT::IntegerNumber},
                        {"UsersField", "Users", 238, manager->usersField, CT::IntegerNumber},
                        {"DeleteIdField", "Map id", 366, manager->deleteIdField, CT::IntegerNumber}};
    for (const Row& row : rows) {
        UiFactory::Label(*tools, std::string(row.name) + "Caption", row.caption, {28, row.y, 150, 44},
                         UiTheme::bodySize, UiTheme::muted);
        // Writes through the reference into the manager. The row being const does not prevent
        // that, as const does not reach the object a reference names.
        row.field = UiFactory::Field(*tools, row.name, row.caption, {184, row.y, 248, 44}, row.type);
    }
    Button* create =
        UiFactory::MakeButton(*tools, "CreateButton", config.GetString("map_tools.create", "Create map"),
                              {28, 296, 404, 52}, UiTheme::success);
    UiFactory::OnClick(create, *manager, &MapsManager::CreateNewMap);
    Button* deactivate = UiFactory::MakeButton(*tools, "DeactivateButton",
                                               config.GetString("map_tools.deactivate", "Deactivate map"),
                                               {28, 424, 404, 52}, UiTheme::danger);
    UiFactory::OnClick(deactivate, *manager, &MapsManager::DeactivateMap);
    Button* close = UiFactory::MakeButton(*tools, "CloseButton", config.GetString("map_tools.close", "Close"),
                                          {28, 488, 404, 52}, UiTheme::neutral);
    Ref<GameObject> panelRef(panel);
    close->onClick.AddPersistentListener([panelRef] {
        if (GameObject* p = panelRef.Get())
            p->SetActive(false);
    });
    Ref<WebSystem> webRef(&web);
    // The notice is shown for each result, but the list is fetched again only if something
    // changed; a refused request leaves it as it is.
    manager->onResult = [webRef](const std::string& notice, bool changed) {
        if (UiUtils* u = UiUtils::Instance())
            u->TopNotification(notice, 4.0, 0.0);
        if (WebSystem* w = webRef.Get(); w && changed)
            w->AddMapsInGrid();
    };

    // Only developers see the way in, in the list's header.
    Button* open =
        UiFactory::MakeButton(card, "MapToolsButton", config.GetString("map_tools.open", "Map tools"),
                              {332, 24, 136, 44}, UiTheme::warning);
    open->onClick.AddPersistentListener([panelRef] {
        if (GameObject* p = panelRef.Get())
            p->SetActive(true);
    });
    // Hidden until someone shows it through devObjects; this builder does not check who is a
    // developer.
    open->Object().SetActive(false);
    devObjects.emplace_back(&open->Object());
    // The panel is complete at this point and takes its place in the drawing order, beneath the
    // popup, so that a popup can still cover it.
    SharedUi::InsertBelowPopup(ui, *panel);
}

} // namespace pixora
