#pragma once

#include "engine/BuildScope.h"
#include "engine/ui/Text.h"
#include "mining/ItemsAnimManager.h"
#include "mining/MineTimerReducer.h"
#include "mining/MiningStatsGenerate.h"
#include "scenes/MiningHudBuilder.h"
#include "scenes/SceneSounds.h"
#include "tests/map/MapWorld.h"

#include <string>

namespace pixora {

// The map part of the game scene with its mining feedback built on it: the
// tap-tap panel, the statistics bar, the mining countdown, the coin stocks
// and the flight layer, against the map world's scripted server.
class MiningHudWorld : public MapWorld {
public:
    static constexpr std::string_view panel = "GameScene/MapArea/MineTimerReducer/TapTapPanel";
    static constexpr std::string_view stats = "GameScene/MapArea/MiningStats";

    MiningHudWorld() {
        Server().Script("/reduce_timer", {ScriptedServer::Json(200, R"({"x":0})")});
        {
            BuildScope building; // as in a scene build: the components wake with their fields set
            SoundsManager& sounds = SceneSounds::Build(World().Root(), Services().config, Services().prefs);
            MiningHudBuilder::Build(World().Root(), *mapArea, Services(), *web, &sounds);
        }
        World().StepFrames(1);
    }

    MineTimerReducer& Reducer() { return *MineTimerReducer::Instance(); }
    MiningStatsGenerate& Stats() { return *MiningStatsGenerate::Existing(); }
    // The notice on the bar, or "" while the bar is hidden.
    std::string Notice() {
        UiUtils* ui = UiUtils::Instance();
        GameObject* bar = ui->notificationObject.Get();
        return bar && bar->ActiveInHierarchy() ? ui->notificationText->text : std::string();
    }
};

} // namespace pixora
