#include "economy/WebTimersManager.h"

#include "economy/EnergyJams.h"
#include "economy/JamTimerText.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/JamTimerJSON.h"
#include "ui/UiUtils.h"

#include <charconv>

namespace pixora {
namespace {

constexpr int jamTimerEndpoint = 22;
// The jam is asked for half a second after the countdown reached zero (it
// shows 00:00 meanwhile): the time left came from an answer that took its
// time to arrive, and the rewards asked for too early would come before the
// server has the jam, announcing a jam that is not there.
constexpr float dueAt = 0.01f - 0.5f;
// More than the answers' own spread (rounding to whole seconds, their way).
constexpr float turnOverMargin = 2.0f;
constexpr double announceSeconds = 3.0;
constexpr double changePopupSeconds = 5.0;
constexpr double pauseAfterJam = 5.0;

void Notify(std::string text, double seconds) {
    // The UI services run the notice: a stop of the timer does not freeze it
    // on screen halfway.
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(std::move(text), seconds, 0.0);
}

} // namespace

EnergyJams* WebTimersManager::Jams() const {
    return GetComponent<EnergyJams>();
}

void WebTimersManager::OnEnable() {
    if (!textsSet) {
        textsSet = true;
        for (const Ref<Text>& label : jamText) {
            if (Text* t = label.Get())
                t->text = "00:00";
        }
    }
}

void WebTimersManager::OnDisable() {
    // Routines end with the object's activity.
    jamSyncRunning = false;
}

void WebTimersManager::OnApplicationFocus(bool hasFocus) {
    WebSystem* web = webSystem.Get();
    EnergyJams* jams = Jams();
    if (!hasFocus || !web || !jams || !jams->countKnown || !web->SignedInAndValid())
        return;
    int32_t fruits = web->currSyncData.user_rewards ? web->currSyncData.user_rewards->fruit : 0;
    if (fruits >= EnergyJams::minFruits && jams->enabledJams >= 0 && jams->enabledJams < EnergyJams::maxJams)
        GetJamTimer();
}

void WebTimersManager::SetTimerState(bool state) {
    if (state) {
        GetJamTimer();
        return;
    }
    ++stops;
    lastElapsed = -1.0f;
    StopAllRoutines();
    jamSyncRunning = false;
    turnedOver = false;
    jamTimerState = false;
    ShowTexts(false);
}

void WebTimersManager::GetJamTimer() {
    if (!requests || !endpoints)
        return;
    auto options = EndpointTable::Options(jamTimerEndpoint, *endpoints);
    if (!options)
        return;
    options->address = endpoints->apiData.BaseAddress(jamTimeRequest);
    Ref<WebTimersManager> self(this);
    const uint32_t sentAfterStops = stops;
    requests->Get<JamTimerJSON>(
        std::move(*options), AliveToken(),
        [self, sentAfterStops](std::shared_ptr<JamTimerJSON> answer) {
            WebTimersManager* me = self.Get();
            if (!me)
                return;
            // The timer was stopped while this answer was on its way (the
            // jams are full, or too few fruits): it must not start again.
            if (me->stops != sentAfterStops) {
                Log::Info("Jam Timer: an answer after a stop, not applied");
                return;
            }
            if (!me->GetJamTimerJson(*answer))
                return;
            me->ShowTexts(true);
            me->jamTimerState = true;
            if (!me->jamSyncRunning) {
                me->jamSyncRunning = true;
                me->StartRoutine(me->NewJamSync());
            }
        },
        [](const RequestError& error) { Notify(FailurePath::Begin(error) + "!", 4.0); });
}

bool WebTimersManager::GetJamTimerJson(const JamTimerJSON& answer) {
    const std::string& timer = answer.timer;
    std::optional<JamTimerText> parts = JamTimerText::Read(timer);
    if (!parts) {
        // A failed fetch: the countdown, the bar and the period stay as they
        // were. A text without "|" is the server's fault ("0" or nothing for a
        // timer it does not have) and shows as such.
        Log::Warning("Jam Timer: the timer text \"" + timer +
                     "\" is not three numbers (left|elapsed|cycle); nothing changed");
        if (timer.find('|') == std::string::npos) {
            if (UiUtils* ui = UiUtils::Instance())
                ui->ServerErrorState(true, "Uri: " + jamTimeRequest + " | [jamTimerData] is 0/null !");
        }
        return false;
    }
    // A period that turned over between two fetches (its jam came while the
    // countdown, reset by each fetch, had not reached zero yet) is due all
    // the same: the new jam is announced and counted.
    // The server's elapsed time tells it, not the device's count: a device
    // clock that ran ahead of the server's (a headless run, a stalled
    // frame) would read a whole period there.
    if (jamTimerState && lastElapsed >= 0.0f && parts->elapsed + turnOverMargin < lastElapsed)
        turnedOver = true;
    lastElapsed = parts->elapsed;
    jamTimerData = timer;
    currJamTimer = parts->left;
    if (EnergyJams* jams = Jams())
        jams->jamTimerFill = parts->elapsed;
    if (!doOnce) {
        maxJamTimer = parts->cycle;
        doOnce = true;
    }
    appliedFrame = Engine::Current().GetClock().FrameCount();
    Log::Info("Jam Timer: " + NumberText(currJamTimer));
    return true;
}

Routine WebTimersManager::NewJamSync() {
    while (true) {
        co_await WaitUntil([this] { return currJamTimer <= dueAt || turnedOver; });
        // After a turn-over the server's time left is already the next period's.
        if (!turnedOver)
            currJamTimer = maxJamTimer;
        turnedOver = false;
        // This period's jam is announced: the next answer starts the next one.
        lastElapsed = -1.0f;
        DrawTexts();
        // The count itself comes with the rewards answer: the client adds no jam.
        if (EnergyJams* jams = Jams()) {
            jams->GetUserRewardsServer();
            jams->StartRoutine(jams->ShowPopup(true, "+1", changePopupSeconds));
        }
        Notify("You get a jam!", announceSeconds);
        Log::Info("NewJamSync() >>>> currJamTimer <= 0.01f");
        co_await WaitSeconds(pauseAfterJam);
    }
}

void WebTimersManager::Update() {
    if (!jamTimerState)
        return;
    // A time left read in this frame's answer is not reduced by this frame's
    // duration: that time passed before the server read its clock, and
    // counting it would reach zero before the server grants the jam (by
    // almost a second a frame on a scaled clock).
    const int64_t frame = Engine::Current().GetClock().FrameCount();
    if (frame != appliedFrame)
        currJamTimer -= static_cast<float>(Engine::Current().GetClock().DeltaTime());
    DrawTexts();
}

void WebTimersManager::DrawTexts() {
    std::string shown = JamTimerText::Countdown(currJamTimer);
    for (const Ref<Text>& label : jamText) {
        if (Text* t = label.Get())
            t->text = shown;
    }
}

void WebTimersManager::ShowTexts(bool shown) {
    for (const Ref<Text>& label : jamText) {
        if (Text* t = label.Get())
            t->Object().SetActive(shown);
    }
}

} // namespace pixora
