#pragma once

#include <memory>

namespace pixora {

class Config;
class GameObject;
class Template;
class UiUtils;
class WebSystem;
struct MapBlockLayout;
struct SceneServices;

// Builds the map's part of the game scene inside the map area: the map scroll
// view with its mask, the grid layout of its content, the "Online" count and
// the pixel cell template, and hands them with the request layer and the
// settings of the [map] section to the WebSystem.
class MapSceneBuilder {
public:
    // Cell size and gap in canvas units (540 x 960).
    static constexpr float defaultCellSize = 60.0f;
    static constexpr float defaultCellSpacing = 4.0f;

    static void Build(GameObject& mapArea, UiUtils& ui, SceneServices& services, WebSystem& web);

    // The pixel cell template and the description of its parts; the template
    // settings come from config ([map]).
    static std::shared_ptr<const Template> CellTemplate(const Config& config);

private:
    static std::shared_ptr<MapBlockLayout> Layout();
};

} // namespace pixora
