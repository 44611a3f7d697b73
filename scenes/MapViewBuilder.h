#pragma once

namespace pixora {

class GameObject;
class WebSystem;
struct SceneServices;

// Builds the map camera's part of the game scene ([map_view] settings): the
// view manager on the grid's content, the zoom buttons, the free-scroll
// switch, the mining focus marker and button, and the paged first-time
// tutorial ([tutorial] texts) in the UI layer.
class MapViewBuilder {
public:
    static constexpr int tutorialPages = 5;

    static void Build(GameObject& mapArea, SceneServices& services, WebSystem& web);

private:
    static void BuildFocus(GameObject& mapArea, SceneServices& services, WebSystem& web);
    static void BuildTutorial(GameObject& root, SceneServices& services);
};

} // namespace pixora
