#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"

namespace pixora {

class GameObject;
class Text;
struct MapRewards;

// The map's two coin stocks shown in turn, two seconds each. The map hub
// writes both texts after every sync answer ("left/defined").
class MapCoinsView : public SceneSingleton<MapCoinsView> {
public:
    // --- Set in the scene. ---
    Ref<GameObject> aurCoins;
    Ref<GameObject> luckyCoins;
    Ref<Text> aurText;
    Ref<Text> luckyText;
    float changeTime = 2.0f;

    // Writes the stocks of a sync answer's map rewards (both coin kinds present).
    void ShowStocks(const MapRewards& rewards);
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Alternate();

    bool loopStarted = false;
};

} // namespace pixora
