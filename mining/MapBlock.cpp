#include "mining/MapBlock.h"

#include "engine/AnimationController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "mining/FruitsState.h"
#include "mining/ItemsAnimManager.h"
#include "mining/MineTimerReducer.h"
#include "mining/MiningStatsGenerate.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/PixelBodyGet.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <typeinfo>
#include <unordered_map>

namespace pixora {
namespace {

constexpr std::string_view logMiningOrQueued = "Successfully Get Mine Pixel REQUEST! >> MINING | QUEUED <> ";
constexpr std::string_view logCheckReward = "Successfully Get Mine Pixel REQUEST! >> CHECK REWARD <> ";
constexpr std::string_view logOtherMining = "Successfully Get Mine Pixel REQUEST! >> OTHER IS MINING <> ";
constexpr std::string_view logOtherEmpty = "Successfully Get Mine Pixel REQUEST! >> OTHER IS EMPTY <> ";
constexpr float viewAlternationSeconds = 8.0f;
constexpr float digSeconds = 4.0f;
constexpr float fruitCollectDelay = 0.8f;
constexpr float tapTapSeconds = 8.0f;

std::string TwoDigits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

const std::string& RewardName(const MinePixelData& r) {
    static const std::string none;
    return r.content && r.content->reward ? r.content->reward->name : none;
}

int32_t Quantity(const MinePixelData& r) {
    return r.content ? r.content->quantity : 0;
}

void Notify(std::string text, double seconds) {
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(std::move(text), seconds, 0.0);
}

} // namespace

// The mining clock of a cell that has counted: few cells of a map ever mine,
// so the clock is kept beside the cells, not in each of them.
namespace {

std::unordered_map<const MapBlock*, MapBlock::MiningClock>& Clocks() {
    // Never destroyed: a cell that outlives the statics at exit still finds it.
    static auto* clocks = new std::unordered_map<const MapBlock*, MapBlock::MiningClock>();
    return *clocks;
}

} // namespace

MapBlock::~MapBlock() {
    if (hasClock)
        Clocks().erase(this);
}

MapBlock::MiningClock& MapBlock::Clock() {
    hasClock = true;
    return Clocks()[this];
}

void MapBlock::DropClock() {
    if (hasClock)
        Clocks().erase(this);
    hasClock = false;
}

const MapBlock::MiningClock* MapBlock::FindClock() const {
    if (!hasClock)
        return nullptr;
    auto found = Clocks().find(this);
    return found == Clocks().end() ? nullptr : &found->second;
}

float MapBlock::RunningTime() const {
    const MiningClock* clock = FindClock();
    return clock ? clock->runningTime : 0.0f;
}

float MapBlock::Percents() const {
    const MiningClock* clock = FindClock();
    return clock ? clock->percents : 0.0f;
}

void MapBlock::SetRunningTime(float seconds) {
    if (hasClock || seconds != 0.0f)
        Clock().runningTime = seconds;
}

WebSystem* MapBlock::Hub() const {
    return WebSystem::Existing();
}

RectTransform& MapBlock::rectTransform() const {
    return Transform();
}

PixelSections MapBlock::posSections() const {
    if (GameObject* grid = Object().Parent())
        grid->EnsureLayout();
    auto corners = Transform().WorldCorners(); // bottom-left, top-left, top-right, bottom-right
    return PixelSections{corners[1], corners[2], corners[0], corners[3]};
}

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
    if (part.kind == MapBlockLayout::Part::Kind::Ground) {
        const Image* ground = Ground();
        return ground && ground->Enabled() && Object().ActiveInHierarchy() && ground->sprite == part.sprite;
    }
    GameObject* object = PartObject(part, false);
    return object && object->ActiveInHierarchy();
}

void MapBlock::SetPart(const MapBlockLayout::Part& part, bool shown) {
    if (part.kind == MapBlockLayout::Part::Kind::Ground) {
        Image* ground = Ground();
        if (!ground)
            return;
        if (shown) {
            ground->sprite = part.sprite;
            ground->SetEnabled(true);
        } else if (ground->sprite == part.sprite) {
            ground->SetEnabled(false);
        }
        return;
    }
    if (GameObject* object = PartObject(part, shown))
        object->SetActive(shown);
}

FruitsState* MapBlock::_fruitsScript() {
    if (!layout)
        return nullptr;
    GameObject* view = PartObject(layout->fruitsView, true);
    return view ? view->GetComponent<FruitsState>() : nullptr;
}

void MapBlock::OnEnable() {
    if (startedMining)
        EnsureCounting();
    DrawMoment();
}

// The tap-tap moment is drawn once, when the cell first comes to life
// ("00:00" is the timer's first text, set by the template).
void MapBlock::DrawMoment() {
    WebSystem* web = drawnMoment ? nullptr : Hub();
    if (!web)
        return;
    drawnMoment = true;
    float rt = RunningTime();
    if (web->RandomUnit() <= 0.4f && rt <= 20.0f)
        randomShowTimeReducer = static_cast<int32_t>(web->RandomBetween(rt, 20.0f));
}

void MapBlock::OnDisable() {
    // Routines end with the object's activity: the count starts again on enable.
    counting = false;
    changedMode = false;
    ++alternationRun;
}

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
        if (FruitsState* fruits = _fruitsScript())
            fruits->State(true, this, true, 0);
        break;
    default:
        break;
    }
}

void MapBlock::RandomizeView() {
    if (layout && !layout->blockStates.empty())
        SetPart(layout->blockStates[0], true);
}

void MapBlock::DisableView() {
    if (!layout)
        return;
    // A fruit view never built shows nothing.
    if (GameObject* view = PartObject(layout->fruitsView, false)) {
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

void MapBlock::CheckDataAndSetUI(const MinePixelData& r) {
    MiningFinishTimestamp(false);
    WebSystem* web = Hub();
    bool mine = web && r.user_id == web->userId;
    std::string id = std::to_string(r.id);
    if (r.mining && mine) {
        if (r.queued) {
            MiningPixelUI(true);
        } else {
            GetPixelTimer(r);
            float rt = RunningTime();
            if (rt >= 0.0f && rt < StartMiningAnimTime())
                StartRoutine(MiningAnim(r, true, digSeconds));
            else
                MiningPixelUI(false);
        }
        rewardDue = true;
        Log::Info(std::string(logMiningOrQueued) + id);
    } else if (mine) {
        CheckReward(RewardName(r), r);
        if (rewardDue)
            FlyReward(RewardName(r), Quantity(r));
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

void MapBlock::MiningPixelUI(bool queued) {
    DisableView();
    if (!layout || layout->topUpMined.size() < 3)
        return;
    if (queued) {
        SetPart(layout->topUpMined[2], true);
        startedMining = false;
    } else {
        SetPart(layout->topUpMined[1], true);
        startedMining = true;
        EnsureCounting();
    }
}

void MapBlock::OtherMiningPixelUI(bool otherQue) {
    if (otherQue) {
        DisableView();
        if (layout && layout->topUpMined.size() > 7)
            SetPart(layout->topUpMined[7], true);
    } else {
        SetViewByRewardUpdate("OtherIsMining");
    }
    startedMining = false;
}

void MapBlock::MiningFinishTimestamp(bool state) {
    if (state) {
        SetViewByValue(0);
        if (layout)
            SetPart(layout->checkRewardState, true);
    } else if (layout) {
        SetPart(layout->checkRewardState, false);
    }
    _timeStampMining = state;
}

void MapBlock::ShowQuantity(const MapBlockLayout::Part& part, int32_t quantity) {
    GameObject* overlay = PartObject(part, true);
    if (!overlay)
        return;
    overlay->SetActive(true);
    shownQuantity = quantity;
    if (GameObject* label = overlay->FindChild("text")) {
        if (Text* text = label->GetComponent<Text>())
            text->text = std::to_string(quantity);
    }
}

void MapBlock::CheckReward(const std::string& reward, const MinePixelData& pixelData) {
    DisableView();
    if (!layout)
        return;
    int32_t quantity = Quantity(pixelData);
    if (reward == "Fruit") {
        RandomizeView();
        return;
    }
    if (reward == "Empty" || reward.empty()) {
        SetPart(layout->emptyPixel, true);
        return;
    }
    std::string_view overlayName;
    if (reward == "Jam")
        overlayName = "Jam";
    else if (reward == "Aur Coin")
        overlayName = "AurCoin";
    else if (reward == "Lucky Coin" && quantity > 0)
        overlayName = "LuckyCoins5+";
    if (overlayName.empty())
        return;
    for (const MapBlockLayout::Part& part : layout->topUpMined) {
        GameObject* overlay = PartObject(part, true);
        if (!overlay || overlay->Name() != overlayName)
            continue;
        if (overlayName == "Jam")
            overlay->SetActive(true);
        else
            ShowQuantity(part, quantity);
    }
}

void MapBlock::FlyReward(const std::string& reward, int32_t quantity) {
    // A jam counts as one even when the record leaves its quantity out.
    int32_t amount = reward == "Jam" ? std::max(quantity, 1) : quantity;
    ItemsAnimManager* items = ItemsAnimManager::Existing();
    if (!items || amount <= 0)
        return;
    if (GameObject* grid = Object().Parent())
        grid->EnsureLayout();
    items->AddReward(Transform().WorldCenter(), reward, amount);
}

std::string MapBlock::UnixTimeStampToDateTime(double unixTimeStamp) {
    double whole = std::floor(unixTimeStamp);
    auto seconds = static_cast<std::time_t>(whole);
    int millis = static_cast<int>(std::lround((unixTimeStamp - whole) * 1000.0));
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

void MapBlock::GetPixelTimer(const MinePixelData& r) {
    SetRunningTime(static_cast<float>(Engine::Current().GetClock().UtcNow() - r.finish));
    Log::Info(" x:" + std::to_string(x) + " y:" + std::to_string(y) + "convertedUnix: " +
              UnixTimeStampToDateTime(r.finish) + " miningTime: " + NumberText(RunningTime()));
}

void MapBlock::EnsureCounting() {
    if (counting || !Object().ActiveInHierarchy())
        return;
    counting = true;
    StartRoutine(Counting());
}

Routine MapBlock::Counting() {
    while (true) {
        co_await NextFrame();
        FrameStep(static_cast<float>(Engine::Current().GetClock().DeltaTime()));
        if (!startedMining && !changedMode)
            break;
    }
    counting = false;
}

void MapBlock::FrameStep(float deltaTime) {
    if (!startedMining) {
        if (changedMode) {
            ++alternationRun;
            changedMode = false;
        }
        return;
    }
    float finishCheck = FinishCheckTime();
    float rt = RunningTime();
    if (rt < miningTime && static_cast<float>(randomShowTimeReducer) <= rt &&
        rt <= static_cast<float>(randomShowTimeReducer) + 1.0f)
        TapTapShow();
    if (rt >= miningTime + finishCheck && !finishMining) {
        FinishedMining();
        finishMining = true;
    }
    rt = RunningTime() + deltaTime;
    SetRunningTime(rt);
    DisplayTime();
    if (!changedMode) {
        changedMode = true;
        StartRoutine(ViewAlternation(alternationRun));
    }
    if (!_timeStampMining && miningTime <= rt && rt <= miningTime + finishCheck)
        MiningFinishTimestamp(true);
}

Routine MapBlock::ViewAlternation(uint8_t run) {
    bool timerShown = false;
    while (true) {
        co_await WaitSeconds(viewAlternationSeconds);
        if (run != alternationRun || !layout)
            break;
        timerShown = !timerShown;
        SetPart(layout->percentsViewMode, !timerShown);
        SetPart(layout->timerViewMode, timerShown);
    }
}

void MapBlock::DisplayTime() {
    if (!layout)
        return;
    float rt = RunningTime();
    int seconds = static_cast<int>(std::floor(std::fmod(std::fabs(rt - miningTime), 60.0f)));
    int percent = static_cast<int>(std::floor(std::fmod(rt * CoeficientMiningTime(), 100.0f)));
    float percents = std::floor(rt) / 61.0f;
    if (hasClock || percents != 0.0f)
        Clock().percents = percents;
    // The views are drawn into on every counted frame: build them with the
    // count. In the finish window the timer over the check-reward overlay
    // counts (00, 01, 02) while the mining overlay is hidden.
    const bool window = _timeStampMining;
    for (const MapBlockLayout::Part* part :
         {&layout->minutesText, window ? &layout->finishMinutesText : nullptr}) {
        GameObject* o = part ? PartObject(*part, true) : nullptr;
        if (Text* t = o ? o->GetComponent<Text>() : nullptr)
            t->text = "00";
    }
    for (const MapBlockLayout::Part* part :
         {&layout->secondsText, window ? &layout->finishSecondsText : nullptr}) {
        GameObject* o = part ? PartObject(*part, true) : nullptr;
        if (Text* t = o ? o->GetComponent<Text>() : nullptr)
            t->text = TwoDigits(seconds);
    }
    if (GameObject* o = PartObject(layout->percentsText, true)) {
        if (Text* t = o->GetComponent<Text>())
            t->text = std::to_string(percent);
    }
    if (GameObject* o = PartObject(layout->imgFill, true)) {
        if (Image* fill = o->GetComponent<Image>())
            fill->SetFillAmount(percents);
    }
}

void MapBlock::TapTapShow() {
    if (timesShown != 0)
        return;
    if (MineTimerReducer* reducer = MineTimerReducer::Instance())
        StartRoutine(reducer->ShowTapTap(true, tapTapSeconds));
    Notify("Tap Tap Fast to reduce mining time!", 3.0);
    timesShown = 1;
    Log::Info("runningTime == randomShowTimeReducer");
}

void MapBlock::FinishedMining() {
    SetViewByValue(0);
    if (WebSystem* web = Hub())
        web->GetMinedPixels();
    if (UiUtils* ui = UiUtils::Instance())
        StartRoutine(ui->ShowTopNotification("Your pixel is mined!", 4.0, 0.0));
    if (MiningStatsGenerate* stats = MiningStatsGenerate::Existing())
        stats->NewMining();
    startedMining = false;
    Log::Info("runningTime == miningTime > " + NumberText(RunningTime()));
}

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
    Ref<MapBlock> self(this);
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
            if (fruits && fruits->fruitState) {
                cell->StartRoutine(cell->FruitsCollectAnim(*answer, fruitCollectDelay));
                return;
            }
            if (WebSystem* hub = cell->Hub()) {
                hub->GetMinedPixels();
                hub->SpendJam();
            }
            if (answer->queued)
                cell->CheckDataAndSetUI(*answer);
            else
                cell->StartRoutine(cell->MiningAnim(*answer, true, digSeconds));
        },
        [self](const RequestError& error) {
            if (MapBlock* cell = self.Get())
                --cell->requestsInFlight;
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

Routine MapBlock::MiningAnim(MinePixelData data, bool state, float time) {
    if (state && layout) {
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
        if (GameObject* anim = PartObject(layout->animPixora, false)) {
            if (auto* controller = anim->GetComponent<AnimationController>())
                controller->StopPlayback();
            anim->SetActive(false);
        }
        SetPart(layout->dirtBlock, false);
    }
    CheckDataAndSetUI(data);
    Log::Info(std::string("Mining Anim: ") + (state ? "True" : "False"));
}

Routine MapBlock::FruitsCollectAnim(MinePixelData data, float delayTime) {
    if (RewardName(data) != "Fruit")
        co_return;
    int32_t quantity = Quantity(data);
    if (quantity <= 0) {
        Notify("You have enough fruits, continue mining!", 4.0);
        Log::Info("You have enough fruits!");
        co_return;
    }
    if (FruitsState* fruits = _fruitsScript())
        fruits->State(true, this, false, quantity);
    if (ItemsAnimManager* items = ItemsAnimManager::Existing()) {
        if (GameObject* grid = Object().Parent())
            grid->EnsureLayout();
        StartRoutine(items->AddCoinsAfterTime(Transform().WorldCenter(), quantity, delayTime));
    }
    co_await WaitSeconds(delayTime + 0.6f);
    SetViewByValue(1);
    Log::Info("Fruits Collected Anim!");
}

} // namespace pixora
