#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"

namespace pixora {

class GameObject;
class Text;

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

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Alternate();

    bool loopStarted = false;
};

} // namespace pixora
