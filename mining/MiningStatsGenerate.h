#pragma once

#include "engine/Ref.h"
#include "engine/SceneSingleton.h"

#include <cstdint>

namespace pixora {

class GameObject;
class Image;
class MiningTimerPixel;
class Text;
class WebSystem;

// The mining statistics panel: the player's free mining slots out of 15, the
// progress of the pixel mining now (a bar and a percent), and a short "+1"
// popup when a mining ends. It refreshes once a second, after every
// mined-pixels answer and at the end of each mining.
class MiningStatsGenerate : public SceneSingleton<MiningStatsGenerate> {
public:
    static constexpr double popupSeconds = 3.0;

    // --- Set in the scene. ---
    Ref<WebSystem> webSystem;
    Ref<Image> fillActiveImg;
    Ref<Text> percentsValue;
    Ref<Text> miningPixels;
    Ref<GameObject> popupObj;
    Ref<Text> newInfo;
    int32_t maxMiningQ = 15;
    int32_t miningTime = 60;
    // The countdown display of the time left of the player's pixel mining on
    // this map (optional).
    Ref<MiningTimerPixel> miningTimer;

    // Refreshes the panel now.
    void UpdateUI();
    // A mining of the player's has ended: the "+1" popup and a refresh.
    void NewMining();
    // The free slots: maxMiningQ minus the player's entries that mine.
    int32_t FreeSlots() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Routine RefreshLoop();
    Routine Popup(bool state, int32_t count, double time);
    void Refresh();

    bool loopStarted = false;
};

} // namespace pixora
