#pragma once

#include <functional>
#include <string_view>

namespace pixora {

class GameObject;
class MineTimerReducer;
class SoundsManager;
class WebSystem;
struct SceneServices;

// The game scene's mining feedback: the tap-tap panel over the map (a big tap
// target with a sound per tap and the meter), the statistics bar along the
// map's bottom edge (free slots, the current pixel's progress, the "+1"
// bubble, the mining countdown), the map's coin stocks in the map's top-left
// corner, and the layer where collected fruits fly to the fruit counter. Call
// after the map area and the economy bar exist.
class MiningHudBuilder {
public:
    // The tap target's sound is listed with the scene's sounds manager (when given).
    static void Build(GameObject& root, GameObject& mapArea, SceneServices& services, WebSystem& web,
                      SoundsManager* sounds);

private:
    // Plays a generated clip through an audio source on the holder (the
    // landing of a flying item, which no button sound covers).
    static std::function<void()> Sound(GameObject& holder, std::string_view clip);
    static MineTimerReducer* BuildTapTap(GameObject& mapArea, SceneServices& services, SoundsManager* sounds);
    static void BuildStats(GameObject& mapArea, SceneServices& services, WebSystem& web);
    static void BuildCoinStocks(GameObject& mapArea, SceneServices& services);
    static void BuildFlights(GameObject& root, SceneServices& services);
};

} // namespace pixora
