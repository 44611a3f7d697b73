/*
 * Builds full-screen menu layers that start hidden, and a game menu whose card grows with its
 * entries. Each menu is handed to UIMenus under its name, together with its backdrop button. No
 * pointer to the game menu is kept here: adding an entry finds the column again through
 * UIMenus::Instance(), so BuildGameMenu has to run first. Every added button goes through the same
 * relayout, which places the whole column and resizes the card.
 */
#include "scenes/MenuBuilder.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/SceneServices.h"
#include "scenes/SharedUi.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"
#include "ui/SoundsManager.h"
#include "ui/UIMenus.h"
#include "ui/UiUtils.h"

namespace pixora {
namespace {

using Align = Text::Alignment;

constexpr float menuWidth = 400;
constexpr float entryHeight = 58;
// Leaves a gap of 12 between buttons, since each is 58 high and the next starts 70 lower.
constexpr float entryStep = 70;
constexpr float entriesTop = 92;

// The game menu's entry column, or nullptr when the scene has no game menu.
GameObject* Entries() {
    UIMenus* menus = UIMenus::Instance();
    if (!menus)
        return nullptr;
    // The search relies on two strings set while building: the registered menu name and the child
    // name "Entries". A matching record whose object is gone is passed over and the loop goes on.
    for (const MenuField& entry : menus->centerPartsMenus) {
        if (entry.menuName != MenuBuilder::gameMenuName)
            continue;
        if (GameObject* menu = entry.menuObj.Get())
            return menu->FindDescendant("Entries");
    }
    return nullptr;
}

// Stacks the entries from the top, the close button last, and fits the card.
void Relayout(GameObject& entries) {
    // Has to come before the positions are given out, because a child's index decides its place in
    // the column.
    if (GameObject* close = entries.FindChild("CloseButton"))
        close->SetSiblingIndex(entries.ChildCount() - 1);
    const size_t count = entries.ChildCount();
    for (size_t i = 0; i < count; ++i)
        entries.Child(i)->Transform().SetAnchoredPosition({0, -static_cast<float>(i) * entryStep});
    // With three children the column is 210 high and the card 92 + 210 + 18 = 320. With the close
    // button alone the card is 180, which replaces the height it was created with.
    const float height = static_cast<float>(count) * entryStep;
    entries.Transform().SetSizeDelta({menuWidth - 56, height});
    if (GameObject* card = entries.Parent())
        card->Transform().SetSizeDelta({menuWidth, entriesTop + height + 18});
}

// The button is created at y 0 and gets its real place from Relayout, which also moves the buttons
// already there.
Button* Entry(GameObject& entries, std::string_view buttonName, std::string_view caption, Color color) {
    Button* button =
        UiFactory::MakeButton(entries, buttonName, caption, {0, 0, menuWidth - 56, entryHeight}, color);
    Relayout(entries);
    return button;
}

} // namespace

UIMenus& MenuBuilder::Registry(UiUtils& ui) {
    if (UIMenus* menus = ui.Object().GetComponent<UIMenus>())
        return *menus;
    return *ui.Object().AddComponent<UIMenus>();
}

GameObject* MenuBuilder::Layer(UiUtils& ui, std::string_view name, float cardWidth, float cardHeight) {
    GameObject* layer = UiFactory::Stretch(ui.Object(), name);
    GameObject* backdrop = UiFactory::Stretch(*layer, "Background");
    UiFactory::Fill(*backdrop, UiTheme::scrim);
    // A backdrop that does not close still looks the same.
    backdrop->AddComponent<Button>()->disabledTint = Color::White();
    GameObject* card = GameObject::Create("Card", layer);
    card->Transform().SetSizeDelta({cardWidth, cardHeight});
    UiFactory::Panel(*card, UiTheme::surfaceRaised);
    layer->SetActive(false);
    SharedUi::InsertBelowPopup(ui, *layer);
    return layer;
}

GameObject* MenuBuilder::Menu(UiUtils& ui, std::string_view menuName, float cardWidth, float cardHeight) {
    GameObject* menu = Layer(ui, menuName, cardWidth, cardHeight);
    Registry(ui).AddMenu(std::string(menuName), *menu, menu->FindChild("Background")->GetComponent<Button>());
    return menu;
}

void MenuBuilder::BuildGameMenu(GameObject& topBar, UiUtils& ui, SceneServices& services) {
    const Config& config = services.config;
    GameObject* menu = Menu(ui, gameMenuName, menuWidth, 200);
    GameObject* card = menu->FindChild("Card");
    UiFactory::Label(*card, "Title", config.GetString("game_scene.menu_title", "Menu"),
                     {28, 24, menuWidth - 56, 44}, UiTheme::titleSize, UiTheme::text, Align::MiddleCenter,
                     true);
    GameObject* entries = UiFactory::Place(*card, "Entries", {28, entriesTop, menuWidth - 56, 0});
    Button* close =
        Entry(*entries, "CloseButton", config.GetString("game_scene.close", "Close"), UiTheme::neutral);
    // Both listeners below hold this Ref and test it on each click, so a click does nothing once
    // the UIMenus is gone.
    Ref<UIMenus> menus(&Registry(ui));
    close->onClick.AddPersistentListener([menus] {
        if (UIMenus* m = menus.Get())
            m->CloseMenuByName(gameMenuName);
    });

    Button* open = UiFactory::MakeButton(topBar, "MenuButton", config.GetString("game_scene.menu", "Menu"),
                                         {298, 16, 102, 44}, UiTheme::accent);
    open->onClick.AddPersistentListener([menus] {
        if (UIMenus* m = menus.Get())
            m->OpenMenuByName(gameMenuName, true);
    });
}

// Wraps the menu name in an action for the other overload. The name is looked up on the click, not
// here, so the menu may be registered after its entry.
Button* MenuBuilder::AddEntry(std::string_view buttonName, std::string_view caption, std::string menuName) {
    return AddEntry(buttonName, caption, [menuName = std::move(menuName)] {
        if (UIMenus* menus = UIMenus::Instance())
            menus->OpenMenuByName(menuName, true);
    });
}

Button* MenuBuilder::AddEntry(std::string_view buttonName, std::string_view caption,
                              std::function<void()> action) {
    // Callers must allow for a null button: without a game menu nothing is created and the action
    // is dropped.
    GameObject* entries = Entries();
    if (!entries) {
        Log::Warning("MenuBuilder: no game menu in this scene for " + std::string(buttonName));
        return nullptr;
    }
    Button* button = Entry(*entries, buttonName, caption, UiTheme::accent);
    // An entry added once the scene runs clicks like the rest.
    if (SoundsManager* sounds = SoundsManager::Instance())
        sounds->ListButton(button);
    // The game menu is closed before the action runs, so a menu opened by the action comes after
    // that close. The test on action matters because calling an empty std::function throws.
    button->onClick.AddPersistentListener([action = std::move(action)] {
        if (UIMenus* menus = UIMenus::Instance())
            menus->CloseMenuByName(gameMenuName);
        if (action)
            action();
    });
    return button;
}

} // namespace pixora
