#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixora {

class EnergyJams;
class RequestLayer;
class Text;
class WebSystem;
struct EndpointConfig;
struct JamTimerJSON;

// The countdown to the player's next jam, on the same object as EnergyJams.
// The server owns the timer: a fetch takes its "left|elapsed|cycle" text, the
// countdown runs on the device between fetches, and when it reaches zero the
// jams manager asks the server for the new counts and "You get a jam!" is
// announced; then the next period runs. EnergyJams switches the timer on while
// the player holds fewer than 8 jams and at least 3 fruits, and off otherwise.
class WebTimersManager : public Behaviour {
public:
    // --- Set in the scene. ---
    std::string jamTimeRequest = "jam_timer";
    std::vector<Ref<Text>> jamText; // every place that shows the countdown
    RequestLayer* requests = nullptr;
    const EndpointConfig* endpoints = nullptr;
    Ref<WebSystem> webSystem;

    // --- State. ---
    // The countdown runs (read by EnergyJams for its fill bar).
    bool jamTimerState = false;
    // The last timer text applied.
    std::string jamTimerData;
    // Seconds left to the next jam, and the length of one period (the first
    // answer's, or the scene value until then).
    float currJamTimer = 0.0f;
    float maxJamTimer = 0.0f;
    // The period length has been taken from the server.
    bool doOnce = false;
    // Counts the stops: an answer of a fetch sent before the latest stop is
    // stale and changes nothing.
    uint32_t stops = 0;

    // true fetches the timer (and starts counting); false stops it.
    void SetTimerState(bool state);
    // Fetches the timer from the server and starts the countdown.
    void GetJamTimer();
    // Applies one timer text; false (one log line, nothing changed) when it
    // is not three numbers.
    bool GetJamTimerJson(const JamTimerJSON& answer);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    Routine NewJamSync();
    void ShowTexts(bool shown);
    void DrawTexts();
    EnergyJams* Jams() const;

    bool textsSet = false;
    // The jam-sync routine is waiting or in its pause.
    bool jamSyncRunning = false;
    // The frame whose answer set the time left.
    int64_t appliedFrame = -1;
    // An answer showed the period turned over before the countdown reached zero.
    bool turnedOver = false;
    // The elapsed seconds of the last answer applied while counting (-1: none).
    float lastElapsed = -1.0f;
};

} // namespace pixora
