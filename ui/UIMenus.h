#pragma once

#include "engine/NewestInstance.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Button;
class GameObject;

// One registered menu: its UI object, the background button behind it, and
// the name it is opened by. menuIndex is carried for the scene's own use.
struct MenuField {
    Ref<GameObject> menuObj;
    Ref<Button> bgButton;
    std::string menuName;
    int menuIndex = 0;
};

// The registry of the scene's named menus, of which one is open at a time.
// The newest UIMenus created is the instance (like UiUtils), so a scene that
// builds one reaches it through UIMenus::Instance().
//
// Registering a menu from a scene builder takes one call; the menu starts
// hidden and its background button (may be null) closes it:
//
//   UIMenus::Instance()->AddMenu("MapsListMenu", *panel, backdropButton);
//   ...
//   UIMenus::Instance()->OpenMenuByName("MapsListMenu", false);
//
// In the game scene, MenuBuilder (scenes/) makes such menus and gives them an entry
// in the menu that the top bar's menu button opens.
class UIMenus : public NewestInstance<UIMenus> {
public:
    // Set in the scene; AddMenu appends to it. Entries are walked in order.
    std::vector<MenuField> centerPartsMenus;

    // Appends a menu under menuName, hides it, and makes its background button
    // close every menu of that name. Returns the entry's index.
    int AddMenu(std::string menuName, GameObject& menuObj, Button* bgButton);

    // Hides every open menu, then shows every entry named menuName (exact,
    // case-sensitive) with its background button interactable as given. A name
    // no entry has only closes the open menus.
    void OpenMenuByName(std::string_view menuName, bool interactableBtn);
    // Hides every entry of that name and leaves the others.
    void CloseMenuByName(std::string_view menuName);
    // Hides every open entry.
    void CloseAllMenus();
    // Whether some entry of that name is shown now.
    bool IsMenuOpen(std::string_view menuName) const;
};

} // namespace pixora
