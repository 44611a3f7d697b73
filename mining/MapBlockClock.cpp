/*
 * Counts a cell's mining time up from the server's stamp and turns it into the timer, the
 * percents, the tap-tap offer and the end of mining. GetPixelTimer sets the running time,
 * EnsureCounting starts the Counting routine, and that runs FrameStep once a frame. The routines
 * talk through fields of the cell: startedMining keeps the count going, changedMode says that a
 * view alternation was started, and alternationRun tells an old alternation to stop.
 */
#include "mining/MapBlockClock.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "mining/MineTimerReducer.h"
#include "mining/MiningStatsGenerate.h"
#include "protocol/records/MinePixelData.h"
#include "ui/UiUtils.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace pixora {
namespace {

constexpr float viewAlternationSeconds = 8.0f;
constexpr float tapTapSeconds = 8.0f;

std::string TwoDigits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

} // namespace

MapBlock::MiningClock& MapBlockClock::Clock(MapBlock& cell) {
    if (!cell.clock)
        cell.clock = std::make_unique<MapBlock::MiningClock>();
    return *cell.clock;
}

// References from Clock and pointers from Find are dead after this call.
void MapBlockClock::Drop(MapBlock& cell) {
    cell.clock.reset();
}

const MapBlock::MiningClock* MapBlockClock::Find(const MapBlock& cell) {
    return cell.clock.get();
}

void MapBlockClock::SetRunningTime(MapBlock& cell, float seconds) {
    if (cell.clock || seconds != 0.0f)
        Clock(cell).runningTime = seconds;
}

void MapBlockClock::GetPixelTimer(MapBlock& cell, const MinePixelData& r) {
    // The subtraction comes before the cast because a float cannot hold a present-day Unix time to
    // the second. A stamp 12 s old gives 12, so the timer shows 48 s left.
    SetRunningTime(cell, static_cast<float>(Engine::Current().GetClock().UtcNow() - r.finish));
    Log::Info(" x:" + std::to_string(cell.x) + " y:" + std::to_string(cell.y) + "convertedUnix: " +
              MapBlock::UnixTimeStampToDateTime(r.finish) + " miningTime: " + NumberText(cell.RunningTime()));
}

// A second Counting routine would add the frame time twice and run the clock at double speed,
// which the counting flag prevents. An inactive cell is left alone, so the call has to come again
// once the cell is active.
void MapBlockClock::EnsureCounting(MapBlock& cell) {
    if (cell.counting || !cell.Object().ActiveInHierarchy())
        return;
    cell.counting = true;
    cell.StartRoutine(Counting(cell));
}

// The routine belongs to the cell: it ends with the cell's object.
Routine MapBlockClock::Counting(MapBlock& cell) {
    while (true) {
        co_await NextFrame();
        FrameStep(cell, static_cast<float>(Engine::Current().GetClock().DeltaTime()));
        // Tested after the step: when mining ends, changedMode is still set, which gives FrameStep
        // one more frame to retire the alternation before the loop ends.
        if (!cell.startedMining && !cell.changedMode)
            break;
    }
    cell.counting = false;
}

// The checks at the top use the time before this frame is added, so the end of mining fires on the
// first frame that starts at or past 63 s (60 + 3 with the default finish check).
void MapBlockClock::FrameStep(MapBlock& cell, float deltaTime) {
    if (!cell.startedMining) {
        if (cell.changedMode) {
            // The waiting alternation holds the old number and stops at its next turn; a new
            // mining can start its own run meanwhile without the two mixing.
            ++cell.alternationRun;
            cell.changedMode = false;
        }
        return;
    }
    const float miningTime = MapBlock::miningTime;
    float finishCheck = cell.FinishCheckTime();
    float rt = cell.RunningTime();
    auto reducerAt = static_cast<float>(cell.randomShowTimeReducer);
    // The window is one second wide because frames rarely hit an exact time: a reducer moment of
    // 20 matches from 20 to 21 s. TapTapShow ignores the further frames that fall inside it.
    if (rt < miningTime && reducerAt <= rt && rt <= reducerAt + 1.0f)
        TapTapShow(cell);
    if (rt >= miningTime + finishCheck && !cell.finishMining) {
        FinishedMining(cell);
        cell.finishMining = true;
    }
    rt = cell.RunningTime() + deltaTime;
    SetRunningTime(cell, rt);
    DisplayTime(cell);
    if (!cell.changedMode) {
        cell.changedMode = true;
        cell.StartRoutine(ViewAlternation(cell, cell.alternationRun));
    }
    if (!cell._timeStampMining && miningTime <= rt && rt <= miningTime + finishCheck)
        cell.MiningFinishTimestamp(true);
}

// The first turn comes after 8 s and shows the timer, the second after 16 s shows the percents
// again. A retired run wakes once more and leaves without touching the views, which may belong to
// a newer run.
Routine MapBlockClock::ViewAlternation(MapBlock& cell, uint8_t run) {
    bool timerShown = false;
    while (true) {
        co_await WaitSeconds(viewAlternationSeconds);
        if (run != cell.alternationRun || !cell.layout)
            break;
        timerShown = !timerShown;
        cell.SetPart(cell.layout->percentsViewMode, !timerShown);
        cell.SetPart(cell.layout->timerViewMode, timerShown);
    }
}

void MapBlockClock::DisplayTime(MapBlock& cell) {
    const MapBlockLayout* layout = cell.layout;
    if (!layout)
        return;
    float rt = cell.RunningTime();
    // Counts down to 60 s and up again after it: 12.3 gives 47, 61.5 gives 1. At exactly 0 the
    // full 60 wraps to 0, so the minutes can stay "00" throughout.
    int seconds = static_cast<int>(std::floor(std::fmod(std::fabs(rt - MapBlock::miningTime), 60.0f)));
    int percent = MapBlock::PercentDone(rt);
    // Moves in whole-second steps and is not yet full when the mining time ends: 12.3 s gives
    // 12/61, about 0.20, and 60 s gives 60/61, about 0.98.
    float percents = std::floor(rt) / 61.0f;
    if (cell.clock || percents != 0.0f)
        Clock(cell).percents = percents;
    // The views are drawn into on every counted frame: build them with the
    // count. In the finish window the timer over the check-reward overlay
    // counts (00, 01, 02) while the mining overlay is hidden.
    const bool window = cell._timeStampMining;
    for (const MapBlockLayout::Part* part :
         {&layout->minutesText, window ? &layout->finishMinutesText : nullptr}) {
        GameObject* o = part ? cell.PartObject(*part, true) : nullptr;
        if (Text* t = o ? o->GetComponent<Text>() : nullptr)
            t->text = "00";
    }
    for (const MapBlockLayout::Part* part :
         {&layout->secondsText, window ? &layout->finishSecondsText : nullptr}) {
        GameObject* o = part ? cell.PartObject(*part, true) : nullptr;
        if (Text* t = o ? o->GetComponent<Text>() : nullptr)
            t->text = TwoDigits(seconds);
    }
    if (GameObject* o = cell.PartObject(layout->percentsText, true)) {
        if (Text* t = o->GetComponent<Text>())
            t->text = std::to_string(percent) + "%";
    }
    if (GameObject* o = cell.PartObject(layout->imgFill, true)) {
        if (Image* fill = o->GetComponent<Image>())
            fill->SetFillAmount(percents);
    }
}

void MapBlockClock::TapTapShow(MapBlock& cell) {
    if (cell.timesShown != 0)
        return;
    if (MineTimerReducer* reducer = MineTimerReducer::Instance())
        cell.StartRoutine(reducer->ShowTapTap(true, tapTapSeconds));
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification("Tap Tap Fast to reduce mining time!", 3.0, 0.0);
    // Marks the offer as made even when neither the reducer nor the notification was there to show
    // it.
    cell.timesShown = 1;
    Log::Info("runningTime == randomShowTimeReducer");
}

void MapBlockClock::FinishedMining(MapBlock& cell) {
    cell.SetViewByValue(0);
    if (WebSystem* web = cell.Hub())
        web->GetMinedPixels();
    if (UiUtils* ui = UiUtils::Instance())
        cell.StartRoutine(ui->ShowTopNotification("Your pixel is mined!", 4.0, 0.0));
    if (MiningStatsGenerate* stats = MiningStatsGenerate::Existing())
        stats->NewMining();
    // Clearing this lets Counting run out; changedMode is left for FrameStep to clear on the next
    // frame.
    cell.startedMining = false;
    Log::Info("runningTime == miningTime > " + NumberText(cell.RunningTime()));
}

} // namespace pixora
