/*
 * Switches a map cell's looks on and off and carries its mining from a tap to the view the
 * server's record asks for. A mine request or a query brings back a MinePixelData record, and
 * CheckDataAndSetUI turns it into a view by whose it is and whether it is mining or queued; a
 * fresh mining first passes through the dig animation, and a fruit takes its own collect routine.
 * View changes clear the old state with DisableView before showing a new part, and parts are built
 * lazily through PartObject. startedMining, rewardDue and requestsInFlight tell the answers, the
 * sync and the clock what the cell is already busy with.
 */
#include "mining/MapBlock.h"

#include "engine/AnimationController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "map/WebSystem.h"
#include "mining/FruitsState.h"
#include "mining/MapBlockClock.h"
#include "mining/MapBlockReward.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/PixelBodyGet.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <typeinfo>

namespace pixora {
namespace {

constexpr std::string_view logMiningOrQueued = "Successfully Get Mine Pixel REQUEST! >> MINING | QUEUED <> ";
constexpr std::string_view logCheckReward = "Successfully Get Mine Pixel REQUEST! >> CHECK REWARD <> ";
constexpr std::string_view logOtherMining = "Successfully Get Mine Pixel REQUEST! >> OTHER IS MINING <> ";
constexpr std::string_view logOtherEmpty = "Successfully Get Mine Pixel REQUEST! >> OTHER IS EMPTY <> ";
constexpr float digSeconds = 4.0f;
constexpr float fruitCollectDelay = 0.8f;

void Notify(std::string text, double seconds) {
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(std::move(text), seconds, 0.0);
}

} // namespace

MapBlock::~MapBlock() = default;

// A cell has a clock only once it has needed one; without it the running time reads as 0.
float MapBlock::RunningTime() const {
    return clock ? clock->runningTime : 0.0f;
}

// Rounds down and clamps, so a running time below 0 gives 0 and one of 1.5 times miningTime still
// gives 100.
int MapBlock::PercentDone(float runningTime) {
    return std::clamp(static_cast<int>(std::floor(runningTime * 100.0f / miningTime)), 0, 100);
}

float MapBlock::Percents() const {
    return clock ? clock->percents : 0.0f;
}

// May be null when no hub exists, so callers check it before use.
WebSystem* MapBlock::Hub() const {
    return WebSystem::Existing();
}

RectTransform& MapBlock::rectTransform() const {
    return Transform();
}

PixelSections MapBlock::posSections() const {
    // The cell's place comes from its parent's layout, which must be up to date before the corners
    // are read.
    if (GameObject* grid = Object().Parent())
        grid->EnsureLayout();
    // The sections are filled as top-left, top-right, bottom-left, bottom-right, hence the changed
    // index order below.
    auto corners = Transform().WorldCorners(); // bottom-left, top-left, top-right, bottom-right
    return PixelSections{corners[1], corners[2], corners[0], corners[3]};
}

// Finds the object behind a part. With build false nothing is created, and nullptr then also means
// the part was never built and so cannot be showing. A Ground part has no object of its own: it is
// a sprite on the cell's image, handled by the callers.
GameObject* MapBlock::PartObject(const MapBlockLayout::Part& part, bool build) {
    using Kind = MapBlockLayout::Part::Kind;
    if (!layout || part.kind == Kind::Ground)
        return nullptr;
    GameObject& root = Object();
    if (!build && !root.IsLazyChildBuilt(part.slot))
        return nullptr;
    GameObject* object = root.LazyChild(part.slot);
    if (!object || part.kind == Kind::Slot)
        return object;
    // A holder only groups its parts: it stays shown once built and its
    // parts show and hide themselves.
    if (!object->ActiveSelf())
        object->SetActive(true);
    // A part with a path lies deeper inside its holder; without one the holder is the part.
    return part.path ? object->Find(part.path) : object;
}

Image* MapBlock::Ground() const {
    // Exact type match: cheaper than GetComponent's casts, which every look
    // change of a million cells would pay.
    for (Component* c : Object().Components()) {
        if (typeid(*c) == typeid(Image) && !c->IsDestroyed())
            return static_cast<Image*>(c);
    }
    return nullptr;
}

bool MapBlock::IsPartShown(const MapBlockLayout::Part& part) {
    // Ground parts share the cell's one image, so the sprite it carries decides which of them is
    // showing.
    if (part.kind == MapBlockLayout::Part::Kind::Ground) {
        const Image* ground = Ground();
        return ground && ground->Enabled() && Object().ActiveInHierarchy() && ground->sprite == part.sprite;
    }
    GameObject* object = PartObject(part, false);
    return object && object->ActiveInHierarchy();
}

// Passes shown on as the build flag, so hiding a part never creates it.
void MapBlock::SetPart(const MapBlockLayout::Part& part, bool shown) {
    if (part.kind == MapBlockLayout::Part::Kind::Ground) {
        Image* ground = Ground();
        if (!ground)
            return;
        if (shown) {
            ground->sprite = part.sprite;
            // The image is disabled only while it still carries this part's sprite; hiding one
            // ground part must not blank another that has taken the image since.
            ground->SetEnabled(true);
        } else if (ground->sprite == part.sprite) {
            ground->SetEnabled(false);
        }
        return;
    }
    if (GameObject* object = PartObject(part, shown))
        object->SetActive(shown);
}

// Builds the fruit view if needed. Code that only wants to know whether a fruit is on uses
// PartObject with build false instead.
FruitsState* MapBlock::_fruitsScript() {
    if (!layout)
        return nullptr;
    GameObject* view = PartObject(layout->fruitsView, true);
    return view ? view->GetComponent<FruitsState>() : nullptr;
}

// startedMining survives a disable while the count does not, so the count is started again here.
void MapBlock::OnEnable() {
    if (startedMining)
        MapBlockClock::EnsureCounting(*this);
    DrawMoment();
}

// The tap-tap moment is drawn once, when the cell first comes to life
// ("00:00" is the timer's first text, set by the template).
void MapBlock::DrawMoment() {
    WebSystem* web = drawnMoment ? nullptr : Hub();
    if (!web)
        return;
    // Set before the draw and whatever its result, so a cell draws once. Without a hub the flag
    // stays clear and the next enable tries again.
    drawnMoment = true;
    float rt = RunningTime();
    // Only a draw of at most 0.4 with at most 20 seconds run sets the reducer. A cell at 5
    // seconds, for instance, gets a whole number from the range 5 to 20.
    if (web->random.Unit() <= 0.4f && rt <= 20.0f)
        randomShowTimeReducer = static_cast<int32_t>(web->random.Between(rt, 20.0f));
}

void MapBlock::OnDisable() {
    // Routines end with the object's activity: the count starts again on enable.
    counting = false;
    changedMode = false;
    ++alternationRun;
}

// Stores the value even when the cell has no layout, clamped to what int8_t holds: 300 is kept as
// 127. Values other than 0, 1 and 2 switch no part on.
void MapBlock::SetViewByValue(int32_t valueLayer) {
    DisableView();
    value = static_cast<int8_t>(std::clamp<int32_t>(valueLayer, INT8_MIN, INT8_MAX));
    if (!layout)
        return;
    switch (valueLayer) {
    case 0:
        SetPart(layout->emptyPixel, true);
        break;
    case 1:
        RandomizeView();
        break;
    case 2:
        // Passing this cell as owner lets the get button send its mine request; the count of 0
        // leaves the count label alone.
        if (FruitsState* fruits = _fruitsScript())
            fruits->State(true, this, true, 0);
        break;
    default:
        break;
    }
}

// Takes the first block state each time; nothing is drawn at random.
void MapBlock::RandomizeView() {
    if (layout && !layout->blockStates.empty())
        SetPart(layout->blockStates[0], true);
}

void MapBlock::DisableView() {
    if (!layout)
        return;
    // A fruit view never built shows nothing.
    if (GameObject* view = PartObject(layout->fruitsView, false)) {
        // The null pixel keeps the known owner in the view, while the false button state unbinds
        // the press.
        if (auto* fruits = view->GetComponent<FruitsState>())
            fruits->State(false, nullptr, false, 0);
    }
    for (const MapBlockLayout::Part& part : layout->blockStates)
        SetPart(part, false);
    for (const MapBlockLayout::Part& part : layout->topUpMined)
        SetPart(part, false);
}

void MapBlock::SetViewByRewardUpdate(std::string_view data) {
    DisableView();
    if (!layout)
        return;
    if (data == "OtherIsMining")
        SetPart(layout->otherIsMining, true);
    else if (data == "EmptyState")
        SetPart(layout->emptyPixel, true);
}

// Applies a server record to the cell. Four cases: own and mining (queued or running), own and
// finished, another player's mining, and another's finished pixel, which shows as empty. Any
// record first takes the check-reward mark away.
void MapBlock::CheckDataAndSetUI(const MinePixelData& r) {
    MiningFinishTimestamp(false);
    WebSystem* web = Hub();
    // Without a hub no record counts as the player's own.
    bool mine = web && r.user_id == web->userId;
    ownPixel = mine;
    std::string id = std::to_string(r.id);
    if (r.mining && mine) {
        if (r.queued) {
            MiningPixelUI(true);
        } else {
            // The timer is taken from the record before RunningTime is read, because RunningTime
            // only returns what the clock holds.
            MapBlockClock::GetPixelTimer(*this, r);
            float rt = RunningTime();
            // A mining still inside its start window shows the dig first. MiningAnim hands the
            // same record back here after 4 seconds, and the running time is judged anew.
            if (rt >= 0.0f && rt < StartMiningAnimTime())
                StartRoutine(MiningAnim(r, true, digSeconds));
            else
                MiningPixelUI(false);
        }
        // Remembers that this cell saw the player's mining under way. Only then does the finished
        // record fly a reward, so finished pixels met on a map load fly nothing.
        rewardDue = true;
        Log::Info(std::string(logMiningOrQueued) + id);
    } else if (mine) {
        MapBlockReward::CheckReward(*this, MapBlockReward::Name(r), r);
        if (rewardDue)
            MapBlockReward::FlyReward(*this, MapBlockReward::Name(r), MapBlockReward::Quantity(r));
        // Cleared after the flight, so the same finished record arriving again does not fly the
        // reward twice.
        rewardDue = false;
        startedMining = false;
        Log::Info(std::string(logCheckReward) + id);
    } else if (r.mining) {
        OtherMiningPixelUI(r.queued);
        rewardDue = false;
        Log::Info(std::string(logOtherMining) + id);
    } else {
        rewardDue = false;
        SetViewByRewardUpdate("EmptyState");
        startedMining = false;
        Log::Info(std::string(logOtherEmpty) + id);
    }
}

// Adopts a running mining of the player that a sync reports. Returns true only when the record was
// applied; queued, finished or foreign records are refused.
bool MapBlock::TakeServerMining(const MinePixelData& mining) {
    WebSystem* web = Hub();
    if (!web || mining.user_id != web->userId || !mining.mining || mining.queued)
        return false;
    // The cell already follows a mining or waits for an answer, which will set the view itself.
    // rewardDue covers the dig, when startedMining may still be false.
    if (startedMining || rewardDue || requestsInFlight > 0)
        return false;
    // The running time is counted from the record's finish: a clock at 1000 and a finish of 990
    // give 10. A finish still ahead gives a negative time and is refused.
    const double running = Engine::Current().GetClock().UtcNow() - mining.finish;
    if (running < 0.0 || running >= miningTime)
        return false;
    Log::Info("Mining taken from the sync > x:" + std::to_string(x) + " y:" + std::to_string(y));
    CheckDataAndSetUI(mining);
    return true;
}

void MapBlock::MiningPixelUI(bool queued) {
    DisableView();
    // Entry 1 is the running look and entry 2 the queued one, so three entries are needed; with
    // fewer the cell stays cleared and startedMining keeps its value.
    if (!layout || layout->topUpMined.size() < 3)
        return;
    if (queued) {
        SetPart(layout->topUpMined[2], true);
        // A queued mining has not begun, so the clock is not started for it.
        startedMining = false;
    } else {
        SetPart(layout->topUpMined[1], true);
        startedMining = true;
        MapBlockClock::EnsureCounting(*this);
    }
}

void MapBlock::OtherMiningPixelUI(bool otherQue) {
    if (otherQue) {
        DisableView();
        // Entry 7 is the look of another player's queued mining.
        if (layout && layout->topUpMined.size() > 7)
            SetPart(layout->topUpMined[7], true);
    } else {
        SetViewByRewardUpdate("OtherIsMining");
    }
    startedMining = false;
}

void MapBlock::MiningFinishTimestamp(bool state) {
    if (state) {
        // Also sets the cell's value to 0. It must come before the mark is shown, since it clears
        // the view.
        SetViewByValue(0);
        if (layout)
            SetPart(layout->checkRewardState, true);
    } else if (layout) {
        SetPart(layout->checkRewardState, false);
    }
    _timeStampMining = state;
}

std::string MapBlock::UnixTimeStampToDateTime(double unixTimeStamp) {
    // Rounding down keeps the milliseconds from going negative before 1970: -0.25 becomes second
    // -1 and 750 ms.
    double whole = std::floor(unixTimeStamp);
    auto seconds = static_cast<std::time_t>(whole);
    int millis = static_cast<int>(std::lround((unixTimeStamp - whole) * 1000.0));
    // Rounding can reach a full second: 12.9996 gives 12 and 1000 ms, carried over to 13.000.
    if (millis == 1000) {
        ++seconds;
        millis = 0;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buffer;
}

// Checks for a jam before mining. The fruit's get button calls MinePixelRequest directly and so
// skips this check.
void MapBlock::MineBlockPixel() {
    WebSystem* web = Hub();
    if (web && !web->HasJams()) {
        Notify("You need to have a energy jam!", 4.0);
        web->OfferJamsBonus();
        return;
    }
    MinePixelRequest();
}

void MapBlock::MinePixelRequest() {
    Log::Info("MinePixelRequest > x:" + std::to_string(x) + " y:" + std::to_string(y));
    WebSystem* web = Hub();
    if (!web || !web->Wired())
        return;
    auto options = EndpointTable::Options(18, *web->endpoints);
    if (!options)
        return;
    options->Body(MinePixelBody{web->userId, web->mapId, x, y});
    // The answer may come after the cell is destroyed; the handle then reads as empty and the
    // callbacks leave the cell alone.
    Ref<MapBlock> self(this);
    // Raised only after the last early return, and lowered once by whichever callback runs. While
    // it is above 0, TakeServerMining leaves the cell alone.
    ++requestsInFlight;
    web->requests->Post<MinePixelData>(
        std::move(*options), AliveToken(),
        [self](std::shared_ptr<MinePixelData> answer) {
            MapBlock* cell = self.Get();
            if (!cell)
                return;
            --cell->requestsInFlight;
            // A fruit view never built is not on.
            GameObject* view = cell->layout ? cell->PartObject(cell->layout->fruitsView, false) : nullptr;
            FruitsState* fruits = view ? view->GetComponent<FruitsState>() : nullptr;
            // A fruit on the cell means the request collected it: this path returns before the
            // mined-pixels fetch and the jam spending below.
            if (fruits && fruits->fruitState) {
                cell->StartRoutine(MapBlockReward::FruitsCollectAnim(*cell, *answer, fruitCollectDelay));
                return;
            }
            if (WebSystem* hub = cell->Hub()) {
                hub->GetMinedPixels();
                hub->SpendJam();
            }
            // The mining is the cell's from now, through the dig before its view.
            cell->rewardDue = true;
            if (answer->queued)
                cell->CheckDataAndSetUI(*answer);
            else
                cell->StartRoutine(cell->MiningAnim(*answer, true, digSeconds));
        },
        [self](const RequestError& error) {
            if (MapBlock* cell = self.Get())
                --cell->requestsInFlight;
            // Outside the check, so the player is told of the failure even when the cell is gone.
            Notify(FailurePath::Begin(error) + "!", 4.0);
        });
}

void MapBlock::GetMinePixel() {
    WebSystem* web = Hub();
    if (!web || !web->Wired())
        return;
    auto options = EndpointTable::Options(17, *web->endpoints);
    if (!options)
        return;
    options->Body(PixelBodyGet{web->mapId, x, y});
    // Put together now because options is moved into the request below.
    std::string described = options->address + " " + options->body.value_or("");
    Ref<MapBlock> self(this);
    ++requestsInFlight;
    // A failed query changes nothing on the cell.
    web->requests->Post<MinePixelData>(
        std::move(*options), AliveToken(),
        [self, described](std::shared_ptr<MinePixelData> answer) {
            MapBlock* cell = self.Get();
            if (!cell)
                return;
            --cell->requestsInFlight;
            cell->CheckDataAndSetUI(*answer);
            Log::Info("Succesfully Get Mine Pixel REQUEST! > " + described);
        },
        [self](const RequestError&) {
            if (MapBlock* cell = self.Get())
                --cell->requestsInFlight;
        });
}

// Shows the dig for time seconds, then applies the record. The record is taken by value because
// the routine outlives the call that started it. With state false only the dig look is skipped;
// the wait and the record still follow.
Routine MapBlock::MiningAnim(MinePixelData data, bool state, float time) {
    if (state && layout) {
        // Resets the view to the plain block, so the dirt and the dig are laid over a known look.
        SetViewByValue(1);
        SetPart(layout->dirtBlock, true);
        if (GameObject* anim = PartObject(layout->animPixora, true)) {
            anim->SetActive(true);
            if (auto* controller = anim->GetComponent<AnimationController>())
                controller->Play("Dig");
        }
    }
    co_await WaitSeconds(time);
    if (layout) {
        // Looked up without building, as there is nothing to stop if the dig was never shown.
        if (GameObject* anim = PartObject(layout->animPixora, false)) {
            if (auto* controller = anim->GetComponent<AnimationController>())
                controller->StopPlayback();
            anim->SetActive(false);
        }
        SetPart(layout->dirtBlock, false);
    }
    // Comes last, once the dig look is gone, so the record alone decides the view that stays.
    CheckDataAndSetUI(data);
    Log::Info(std::string("Mining Anim: ") + (state ? "True" : "False"));
}

} // namespace pixora
