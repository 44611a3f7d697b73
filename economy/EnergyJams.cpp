/*
 * Keeps the jam and fruit displays, the jam timer and the two popups in step with the server's
 * counts. RequestRewards sends both kinds of request; a successful answer goes through
 * ApplyRewards, which stores the counts, redraws the fruits and lets EnableJamsByCount settle
 * timer, warnings and offers. Local spending and gains enter at that last step. Fruit labels come
 * from the last answer, but warnings and popups test the hub's sync record, so that record must be
 * written before they are evaluated.
 */
#include "economy/EnergyJams.h"

#include "economy/AdsManager.h"

#include "economy/NoJamsPopupUI.h"
#include "economy/WebTimersManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/EndpointConfig.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/UserDataManager.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/UserIdBody.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace pixora {
namespace {

constexpr int rewardsEndpoint = 20;
constexpr int bonusEndpoint = 21;
constexpr int32_t bonusJams = 3;
constexpr int32_t maxBonusOfferJams = 5;
// One below minFruits, so the popup is offered at the counts where jams stop coming back; the two
// limits have to move together.
constexpr int32_t maxFruitPopupCount = 2;
constexpr int fruitPopupSkips = 4;

void SetShown(GameObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

void SetShown(const Ref<Image>& image, bool shown) {
    if (Image* i = image.Get())
        i->Object().SetActive(shown);
}

} // namespace

EnergyJams* EnergyJams::Instance() {
    if (!Engine::Exists())
        return nullptr;
    return static_cast<EnergyJams*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(EnergyJams)));
}

// The newest instance is the one every other class reaches, from the moment
// it is created.
void EnergyJams::OnAttached() {
    if (Scene* scene = Object().OwnerScene())
        scene->RegisterSingleton(typeid(EnergyJams), this);
}

void EnergyJams::Awake() {
    if (!jamsTimerManager)
        jamsTimerManager = GetComponent<WebTimersManager>();
    if (!random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    JamFillSet(0);
}

void EnergyJams::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus)
        return;
    UserDataManager* user = UserDataManager::Existing();
    if (user && user->signedIn)
        GetUserRewardsServer();
}

// Moves the bar only while the countdown runs, which leaves the full bar drawn by
// EnableJamsByCount alone once the timer is stopped. The time restarts at 0 after maxJamTimer, and
// an applied timer answer replaces it with the server's elapsed seconds.
void EnergyJams::Update() {
    WebTimersManager* timer = jamsTimerManager.Get();
    if (!timer || !timer->jamTimerState)
        return;
    if (jamTimerFill < timer->maxJamTimer)
        jamTimerFill += static_cast<float>(Engine::Current().GetClock().DeltaTime());
    else
        jamTimerFill = 0.0f;
    JamFillSet(jamTimerFill);
}

void EnergyJams::GetUserRewardsServer() {
    RequestRewards(jamTimeRequest, false);
}

void EnergyJams::GetUser3XJamsRequest() {
    RequestRewards(jams3XGetRequest, true);
}

// A bonus claim is refused while another is unanswered; plain fetches may overlap. The early
// returns come before the flag is set, since only the two callbacks clear it and a claim that was
// not sent would block the bonus for good.
void EnergyJams::RequestRewards(const std::string& path, bool bonus) {
    WebSystem* web = webSystem.Get();
    if (!requests || !endpoints || !web)
        return;
    auto options = EndpointTable::Options(bonus ? bonusEndpoint : rewardsEndpoint, *endpoints);
    if (!options || (bonus && bonusInFlight))
        return;
    bonusInFlight = bonusInFlight || bonus;
    options->address = endpoints->apiData.BaseAddress(path);
    options->Body(UserIdBody{web->userId});

    Ref<EnergyJams> self(this);
    requests->Post<UserRewards>(
        std::move(*options), AliveToken(),
        [self, bonus](std::shared_ptr<UserRewards> answer) {
            EnergyJams* me = self.Get();
            if (!me)
                return;
            // Cleared before ApplyRewards, because that call can reach JamsBonusState, which
            // refuses to show the offer while the flag is set.
            if (bonus)
                me->bonusInFlight = false;
            me->ApplyRewards(*answer);
            std::string json = RecordJson::Write(*answer, RecordJson::Style::Indented);
            if (!bonus) {
                Log::Info("User Data From Server: " + json);
                return;
            }
            if (UiUtils* ui = UiUtils::Instance())
                ui->TopNotification("You get " + std::to_string(bonusJams) + " Jams!", 3, 1);
            Log::Info("User Data From Server > Jams Bonus Get x3: " + json);
        },
        [self, bonus](const RequestError& error) {
            EnergyJams* me = self.Get();
            if (!me)
                return;
            if (bonus)
                me->bonusInFlight = false;
            std::string detail = FailurePath::Begin(error, FailureLog::Error);
            if (UiUtils* ui = UiUtils::Instance())
                me->StartRoutine(ui->ShowTopNotification(detail + "!", 4, 0));
        });
}

void EnergyJams::ApplyRewards(const UserRewards& answer) {
    userRewards = answer;
    enabledJams = answer.jam;
    countKnown = true;
    // The map hub's sync record carries the counts the warnings test.
    if (WebSystem* web = webSystem.Get())
        web->currSyncData.user_rewards = answer;
    UpdateFruitsTexts(nullptr);
    EnableJamsByCount();
}

int32_t EnergyJams::SyncFruits() const {
    WebSystem* web = webSystem.Get();
    if (!web || !web->currSyncData.user_rewards)
        return 0;
    return web->currSyncData.user_rewards->fruit;
}

// A true that fails the conditions is passed on as false, so it stops a running timer rather than
// doing nothing. A true that holds fetches the timer again even when it already runs.
void EnergyJams::SetTimer(bool state) {
    // The timer never runs on a count that is not the server's yet (the 0
    // before the first rewards answer) or at the full stock.
    if (WebTimersManager* timer = jamsTimerManager.Get())
        timer->SetTimerState(state && countKnown && enabledJams < maxJams);
}

void EnergyJams::ShowJamsWarning(bool shown) {
    SetShown(jamsWarning, shown);
}

// fruitsToShow is stored even while fruits are in flight, so that FruitsLanded can draw the newest
// count. With 5 jams, 2 fruits show the jams warning and stop the timer, while 3 hide the warning
// and ask for the timer.
void EnergyJams::UpdateFruitsTexts(const UserRewards* rewards) {
    fruitsToShow = rewards ? rewards->fruit : userRewards.fruit;
    for (const Ref<Text>& label : _fruits) {
        Text* t = label.Get();
        if (t && fruitFlights == 0)
            t->text = std::to_string(fruitsToShow) + "/" + std::to_string(maxFruits);
    }
    int32_t fruits = SyncFruits();
    SetShown(fruitsWarning, fruits < minFruits);
    if (enabledJams < 0)
        return;
    if (enabledJams >= maxJams) {
        ShowJamsWarning(false);
        return;
    }
    bool stalled = fruits < minFruits;
    ShowJamsWarning(stalled);
    SetTimer(!stalled);
}

void EnergyJams::UpdateUserReward() {
    UpdateFruitsTexts(nullptr);
}

void EnergyJams::FruitsTakeOff() {
    ++fruitFlights;
}

void EnergyJams::FruitsLanded() {
    // Clamped at 0 because UpdateFruitsTexts writes the labels only when the counter is exactly 0;
    // a landing without a take-off would otherwise push it to -1 and freeze them.
    fruitFlights = std::max(0, fruitFlights - 1);
    if (fruitFlights > 0)
        return;
    for (const Ref<Text>& label : _fruits) {
        if (Text* t = label.Get())
            t->text = std::to_string(fruitsToShow) + "/" + std::to_string(maxFruits);
    }
    GetUserRewardsServer();
}

void EnergyJams::EnableJamsByCount() {
    if (enabledJams >= maxJams) {
        // Full jams show a full bar. The bar's own formula wraps every 62.5 s
        // of running time, so a whole period drawn through it would show a
        // part of the bar, or none at all.
        if (Image* bar = jamsActive.Get())
            bar->SetFillAmount(1.0f);
        SetTimer(false);
        ShowJamsWarning(false);
    } else if (enabledJams >= 0) {
        // Leaving the full state: back to the running period's progress.
        JamFillSet(jamTimerFill);
        bool regenerates = SyncFruits() >= minFruits;
        ShowJamsWarning(!regenerates);
        SetTimer(regenerates);
    }
    // The number is drawn only at 0 jams or below, so a fixed sequence advances only then. A draw
    // of 0.25 asks for the offer, 0.31 does not.
    if (enabledJams <= 0 && random && random() <= bonusChance)
        JamsBonusState(true);
    ShowNoFruitsPopup(true, false, true);
    if (Text* t = currJams.Get())
        t->text = std::to_string(enabledJams) + "/" + std::to_string(maxJams);
    Log::Info("enabledJams: " + std::to_string(enabledJams));
}

void EnergyJams::SendResourceEvent(bool sink, int32_t count) {
    if (!resourceEvent)
        return;
    resourceEvent({sink, "Jams", count, "currency", "Jams" + std::to_string(count)});
}

void EnergyJams::DecrementJams(int32_t count) {
    if (enabledJams <= 0)
        return;
    SendResourceEvent(true, count);
    // The subtraction has to come before EnableJamsByCount: going from 8 to 7 jams with 3 fruits
    // is what starts the timer again.
    enabledJams -= count;
    StartRoutine(ShowPopup(true, "-" + std::to_string(count), changePopupTime));
    EnableJamsByCount();
}

void EnergyJams::AddJamsAndEnable(int32_t count) {
    if (enabledJams >= maxJams)
        return;
    SendResourceEvent(false, count);
    enabledJams += count;
    StartRoutine(ShowPopup(true, "+" + std::to_string(count), changePopupTime));
    EnableJamsByCount();
}

// The text is taken by value because callers pass temporaries, which a coroutine holding a
// reference could outlive. After the wait the popup is hidden whatever state was.
Routine EnergyJams::ShowPopup(bool state, std::string value, double time) {
    SetShown(popupObj.Get(), state);
    if (Text* t = newJams.Get())
        t->text = value;
    co_await WaitSeconds(time);
    SetShown(popupObj.Get(), false);
}

// The range limits hiding as well: at 6 jams or more neither request reaches the popup.
// bonusInFlight holds back showing only, so a request to close the offer still passes during a
// claim.
void EnergyJams::JamsBonusState(bool state) {
    if (enabledJams < 0 || enabledJams > maxBonusOfferJams || (state && bonusInFlight))
        return;
    NoJamsPopupUI* popup = noJamsPopup.Get();
    if (!popup)
        return;
    popup->ShowPopup(state, enabledJams == 0 ? std::string() : popup->hasJamsButNeedMore);
}

void EnergyJams::WatchAdAndGetJams(int32_t count) {
    (void)count;
    Ref<EnergyJams> self(this);
    AdsManager::Instance()->ShowAd("GetX3Jams", Ads::REWARDED_VIDEO,
                                   AdCallback("GetUser3XJamsRequest", [self] {
                                       if (EnergyJams* me = self.Get())
                                           me->GetUser3XJamsRequest();
                                   }));
    if (NoJamsPopupUI* popup = noJamsPopup.Get())
        popup->ShowPopup(false, "");
}

// checkForMinimum wins over checkForValid; with neither, state is applied whatever the fruit
// count. In minimum mode a show goes through OfferNoFruitsPopup and its conditions, while a hide
// takes effect directly at 2 fruits or fewer.
void EnergyJams::ShowNoFruitsPopup(bool state, bool checkForValid, bool checkForMinimum) {
    int32_t fruits = SyncFruits();
    Log::Info("Show noFruitsPopup >> fruits: " + std::to_string(fruits));
    if (checkForMinimum) {
        if (fruits <= maxFruitPopupCount) {
            if (state)
                OfferNoFruitsPopup(fruits);
            else
                SetShown(noFruitsPopup.Get(), false);
        }
        Log::Info("Show noFruitsPopup 0 >> fruits: " + std::to_string(fruits));
        return;
    }
    if (!checkForValid) {
        Log::Info("Show noFruitsPopup 2");
        SetShown(noFruitsPopup.Get(), state);
        return;
    }
    if (fruits > maxFruitPopupCount)
        return;
    // One request is applied and the next four are swallowed: the first finds the list empty and
    // adds four elements, requests two to five remove one each, and the sixth is applied again.
    // Hides count like shows.
    if (!fruitsAfterTimeShow.empty()) {
        fruitsAfterTimeShow.pop_back();
    } else {
        SetShown(noFruitsPopup.Get(), state);
        for (int i = 0; i < fruitPopupSkips; ++i)
            fruitsAfterTimeShow.push_back(1);
    }
    Log::Info("Show noFruitsPopup 1");
}

void EnergyJams::OfferNoFruitsPopup(int32_t fruits) {
    // Before the first rewards answer the count is no count at all.
    if (!countKnown || fruits == noFruitsShownFor)
        return;
    if (Engine::Current().Events().Focused())
        return;
    for (const Ref<GameObject>& blocker : noFruitsPopupBlockers) {
        if (const GameObject* shown = blocker.Get(); shown && shown->ActiveInHierarchy())
            return;
    }
    // Recorded only when the popup is really opened, so an attempt stopped by a text field or a
    // blocker is made again at the next evaluation with the same count.
    noFruitsShownFor = fruits;
    SetShown(noFruitsPopup.Get(), true);
}

void EnergyJams::FruitsPanelStatsShow(bool state) {
    ShowNoFruitsPopup(state, false, false);
}

// Time becomes whole percent at 1.6 per second, with full hundreds dropped: 31 s gives 49.6,
// floored to 49 and drawn as 0.49; 71 s gives 113.6, which wraps to 13.6 and draws 0.13.
void EnergyJams::JamFillSet(float runningTime) {
    if (Image* bar = jamsActive.Get())
        bar->SetFillAmount(std::floor(std::fmod(runningTime * 1.6f, 100.0f)) / 100.0f);
}

} // namespace pixora
