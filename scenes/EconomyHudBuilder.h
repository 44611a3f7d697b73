#pragma once

namespace pixora {

class EnergyJams;
class GameObject;
class UiUtils;
class WebSystem;
struct SceneServices;

// The game scene's energy display: a bar right under the top bar with the
// jam count "n/8" and the fill bar of the next jam, the fruit count "n/24",
// both warnings, the jam change bubble and the diggings button; the jam bonus
// popup, the fruits panel (also the no-fruits popup) and the diggings panel on
// the "UI" layer below the shared popup; and the EnergyJams object with its
// jam timer. Call after SharedUi::Build and after the WebSystem exists.
class EconomyHudBuilder {
public:
    static constexpr float barTop = 112.0f;
    static constexpr float barHeight = 64.0f;

    static EnergyJams* Build(GameObject& root, UiUtils& ui, SceneServices& services, WebSystem& web);

private:
    static void BuildBar(GameObject& root, EnergyJams& jams, SceneServices& services);
    static void BuildNoJamsPopup(GameObject& layer, UiUtils& ui, EnergyJams& jams, SceneServices& services);
    static void BuildFruitsPanel(GameObject& layer, UiUtils& ui, EnergyJams& jams, SceneServices& services);
    static void BuildDiggingsPanel(GameObject& root, GameObject& layer, UiUtils& ui, WebSystem& web,
                                   SceneServices& services);
};

} // namespace pixora
