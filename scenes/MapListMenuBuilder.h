#pragma once

#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace pixora {

class Config;
class Device;
class GameObject;
class Template;
class UiUtils;
class WebSystem;
struct SceneServices;

// The map list of the game scene: the "Maps" button over the map, the menu
// "MapsListMenu" (a scrolling list of entries, one template for open maps and
// the current one, one for maps that open later) and, for developers, the map
// tool that creates and deactivates maps (its way in joins devObjects). Hands the list and its templates
// to the WebSystem and lets it open the menu by name; the menu is one of the
// scene's UIMenus, and the game menu gets a "Maps" entry. Call after
// SharedUi::Build and the game menu.
class MapListMenuBuilder {
public:
    static constexpr const char* menuName = "MapsListMenu";
    static constexpr float entryWidth = 444.0f;
    static constexpr float entryHeight = 128.0f;

    static void Build(GameObject& root, GameObject& mapArea, UiUtils& ui, SceneServices& services,
                      WebSystem& web, std::vector<Ref<GameObject>>& devObjects);

    // The entry templates; upcoming entries show when they open and offer a
    // subscription instead of a join. onJoin runs first on a join press.
    static std::shared_ptr<const Template> EntryTemplate(const Config& config, Device* device, bool upcoming,
                                                         std::function<void()> onJoin = nullptr);

private:
    static GameObject* BuildMenu(UiUtils& ui, SceneServices& services, WebSystem& web);
    static void BuildMapTools(GameObject& layer, GameObject& card, UiUtils& ui, SceneServices& services,
                              WebSystem& web, std::vector<Ref<GameObject>>& devObjects);
};

} // namespace pixora
