#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pixora {

class Button;
class GameObject;
class UIMenus;
class UiUtils;
struct SceneServices;

// Named menus of a scene and the game scene's menu.
//
// A menu is a hidden full-screen layer in the scene's UI layer: a dimmed
// backdrop button ("Background", closes the menu) and a centred card ("Card")
// for the menu's own widgets, registered with the scene's UIMenus:
//
//   GameObject* menu = MenuBuilder::Menu(ui, "MapsListMenu", 480, 760);
//   GameObject* card = menu->FindChild("Card");        // build the list here
//   MenuBuilder::AddEntry("MapsButton", "Maps", "MapsListMenu"); // game menu entry
//
// The game menu ("GameMenu") opens from the top bar's menu button and lists
// one button per entry, stacked in the order they were added.
class MenuBuilder {
public:
    static constexpr std::string_view gameMenuName = "GameMenu";

    // The scene's UIMenus, on the UI layer of UiUtils (made on first use).
    static UIMenus& Registry(UiUtils& ui);
    // A hidden full-screen layer under the UI layer, below the popup and the
    // notification bar: a dimmed backdrop button "Background" and a centred
    // card "Card". Menu registers one; a view with its own open state (the
    // settings) binds the backdrop itself.
    static GameObject* Layer(UiUtils& ui, std::string_view name, float cardWidth, float cardHeight);
    // A registered menu named menuName under the UI layer, below the popup
    // and the notification bar; returns the menu object.
    static GameObject* Menu(UiUtils& ui, std::string_view menuName, float cardWidth, float cardHeight);

    // The game menu and its button at the given top-bar place.
    static void BuildGameMenu(GameObject& topBar, UiUtils& ui, SceneServices& services);
    // A game-menu entry that closes the game menu and opens the named menu.
    static Button* AddEntry(std::string_view buttonName, std::string_view caption, std::string menuName);
    // A game-menu entry that closes the game menu and runs action.
    static Button* AddEntry(std::string_view buttonName, std::string_view caption,
                            std::function<void()> action);
};

} // namespace pixora
