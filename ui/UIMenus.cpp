/*
 * Menus sit in one flat list and are found by name, and no separate record says which is open:
 * each object's active flag is the state. Opening goes through the whole list, so the other menus
 * are hidden in the same pass. Entries whose object is gone are skipped.
 */
#include "ui/UIMenus.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"

#include <typeinfo>

namespace pixora {

// Names are not checked for duplicates; entries that share one open and close together.
int UIMenus::AddMenu(std::string menuName, GameObject& menuObj, Button* bgButton) {
    menuObj.SetActive(false);
    if (bgButton) {
        Ref<UIMenus> self(this);
        // The listener copies the name, which is moved into the list further down.
        bgButton->onClick.AddPersistentListener([self, menuName] {
            if (UIMenus* menus = self.Get())
                menus->CloseMenuByName(menuName);
        });
    }
    const int index = static_cast<int>(centerPartsMenus.size());
    centerPartsMenus.push_back({&menuObj, bgButton, std::move(menuName), index});
    return index;
}

void UIMenus::OpenMenuByName(std::string_view menuName, bool interactableBtn) {
    for (MenuField& entry : centerPartsMenus) {
        GameObject* menu = entry.menuObj.Get();
        if (!menu)
            continue;
        // This also hits the requested menu: if already open, it is switched off and on again.
        if (menu->ActiveSelf())
            menu->SetActive(false);
        if (entry.menuName == menuName) {
            menu->SetActive(true);
            // Only set on opening, so the button keeps this state after the menu closes.
            if (Button* bg = entry.bgButton.Get())
                bg->SetInteractable(interactableBtn);
        }
    }
}

void UIMenus::CloseMenuByName(std::string_view menuName) {
    for (MenuField& entry : centerPartsMenus) {
        GameObject* menu = entry.menuObj.Get();
        if (menu && entry.menuName == menuName)
            menu->SetActive(false);
    }
}

void UIMenus::CloseAllMenus() {
    for (MenuField& entry : centerPartsMenus) {
        if (GameObject* menu = entry.menuObj.Get(); menu && menu->ActiveSelf())
            menu->SetActive(false);
    }
}

bool UIMenus::IsMenuOpen(std::string_view menuName) const {
    for (const MenuField& entry : centerPartsMenus) {
        if (GameObject* menu = entry.menuObj.Get(); menu && entry.menuName == menuName && menu->ActiveSelf())
            return true;
    }
    return false;
}

} // namespace pixora
