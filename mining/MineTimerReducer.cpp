#include "mining/MineTimerReducer.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "map/WebSystem.h"
#include "protocol/EndpointTable.h"
#include "protocol/FailurePath.h"
#include "protocol/RequestLayer.h"
#include "protocol/records/MineTimerBody.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <typeinfo>

namespace pixora {
namespace {

constexpr int reduceEndpoint = 19;
constexpr int32_t fallbackSeconds = 10;
constexpr int32_t mostSeconds = 30;

// Closes the panel when the routine that opened it ends, also when it ends
// early (the cell that runs it is destroyed by a grid rebuild): an open panel
// is never left behind without its timer.
struct ClosePanelOnEnd {
    Ref<MineTimerReducer> reducer;
    // ResetPanel is private, so this struct cannot call it; a lambda written inside a member
    // function can, and is passed in here.
    void (*close)(MineTimerReducer&);
    ~ClosePanelOnEnd() {
        if (MineTimerReducer* r = reducer.Get())
            close(*r);
    }
};

double Now() {
    return Engine::Current().GetClock().Time();
}

} // namespace

MineTimerReducer* MineTimerReducer::Instance() {
    if (!Engine::Exists())
        return nullptr;
    // A missing registration is null, and the cast keeps it null.
    return static_cast<MineTimerReducer*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(MineTimerReducer)));
}

void MineTimerReducer::OnAttached() {
    Scene* scene = Object().OwnerScene();
    if (scene && !scene->RegisteredSingleton(typeid(MineTimerReducer)))
        scene->RegisterSingleton(typeid(MineTimerReducer), this);
}

void MineTimerReducer::Awake() {
    ResetPanel(false);
}

void MineTimerReducer::OnEnable() {
    // Routines end with the object's activity: the drain starts with it.
    StartRoutine(DrainLoop());
}

// Without a meter image the level reads 0: taps are still counted, but the level never reaches
// sendLevel and nothing is sent.
float MineTimerReducer::Level() const {
    const Image* meter = sliderTop.Get();
    return meter ? meter->FillAmount() : 0.0f;
}

void MineTimerReducer::SetLevel(float level) {
    if (Image* meter = sliderTop.Get())
        meter->SetFillAmount(level);
}

bool MineTimerReducer::PanelShown() const {
    const GameObject* panel = tapTapObj.Get();
    return panel && panel->ActiveInHierarchy();
}

void MineTimerReducer::DrawCount() {
    if (Text* t = countText.Get())
        t->text = "-" + std::to_string(timeToReduce) + " s";
}

bool MineTimerReducer::SwallowsMapTaps() const {
    return !PanelShown() && Now() - closedAt < swallowSeconds;
}

void MineTimerReducer::ResetPanel(bool shown) {
    if (!shown && PanelShown())
        closedAt = Now();
    if (GameObject* panel = tapTapObj.Get())
        panel->SetActive(shown);
    timeToReduce = 0;
    SetLevel(startLevel);
    DrawCount();
}

// The level drained is the time since the last step times the rate, however
// many frames that time took. The time is the finger's: a clock run faster
// for a test (--time-scale) asks no faster taps.
Routine MineTimerReducer::DrainLoop() {
    double last = Now();
    while (true) {
        double now = Now();
        const double seconds = Engine::Current().GetClock().Scale().RealSeconds(now - last);
        float drained = drainPerSecond * static_cast<float>(seconds);
        last = now;
        if (PanelShown() && Level() > 0.0f)
            SetLevel(std::max(0.0f, Level() - drained));
        co_await WaitSeconds(checkDownTimer);
    }
}

Routine MineTimerReducer::ShowTapTap(bool state, float time) {
    ResetPanel(state);
    // The guard lives in the routine's frame, so its destructor runs both when the wait is over
    // and when the routine is destroyed during it.
    ClosePanelOnEnd closing{Ref<MineTimerReducer>(this), [](MineTimerReducer& r) { r.ResetPanel(false); }};
    co_await WaitSeconds(time > 0.0f ? time : showTime);
}

void MineTimerReducer::TestTapTap() {
    StartRoutine(ShowTapTap(true, 8.0f));
}

void MineTimerReducer::MineTimerReduce() {
    float level = Level();
    // The tap that sends is not counted itself. Without any drain, six taps lift the level from
    // 0.1 to 0.94, so the seventh sends a count of 6; with the drain it takes more taps, and the
    // count grows with them.
    if (level >= sendLevel) {
        MineTimerRequest();
    } else if (level < 1.0f) {
        SetLevel(level + tapLevel);
        ++timeToReduce;
        DrawCount();
    }
}

void MineTimerReducer::MineTimerRequest() {
    Log::Info("TapTap Reduce Time: " + std::to_string(timeToReduce));
    WebSystem* web = WebSystem::Existing();
    if (!requests || !endpoints || !web)
        return;
    if (requestURL.empty()) {
        Log::Error("MineTimerReducer: the scene gave no path for the reduction request; nothing sent");
        return;
    }
    auto options = EndpointTable::Options(reduceEndpoint, *endpoints);
    if (!options)
        return;
    options->address = endpoints->apiData.BaseAddress(requestURL);
    int32_t seconds = timeToReduce >= 1 && timeToReduce <= mostSeconds ? timeToReduce : fallbackSeconds;
    options->Body(MineTimerBody{web->userId, seconds});
    Ref<MineTimerReducer> self(this);
    requests->Post<std::string>(
        std::move(*options), AliveToken(),
        [self, seconds](std::shared_ptr<std::string>) {
            MineTimerReducer* me = self.Get();
            if (!me)
                return;
            if (WebSystem* hub = WebSystem::Existing())
                hub->GetMinedPixels();
            // The seconds this request asked for and the server took (it answers
            // 409 when it takes none), not the count reached since.
            if (UiUtils* ui = UiUtils::Instance())
                ui->TopNotification("Reduced Mining Timer with " + std::to_string(seconds) + "sec!", 4, 0);
            me->ResetPanel(false);
        },
        [self](const RequestError& error) {
            std::string detail = FailurePath::Begin(error);
            MineTimerReducer* me = self.Get();
            UiUtils* ui = UiUtils::Instance();
            if (me && ui)
                me->StartRoutine(ui->ShowTopNotification(detail + "!", 4, 0));
        });
}

} // namespace pixora
