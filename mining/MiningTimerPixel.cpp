/*
 * Counts a remaining time down on screen between the corrections it is given. ShowRemaining sets
 * the seconds left and, if stopped, starts the countdown through SetTimerState; each Update then
 * takes off the frame's time, writes the text and switches the warning look. startMiningTimer
 * gates all of Update, so a stopped display keeps its last text and colour.
 */
#include "mining/MiningTimerPixel.h"

#include "engine/AnimationController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace pixora {

MiningTimerPixel* MiningTimerPixel::Instance() {
    if (!Engine::Exists())
        return nullptr;
    return static_cast<MiningTimerPixel*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(MiningTimerPixel)));
}

void MiningTimerPixel::OnAttached() {
    if (Scene* scene = Object().OwnerScene())
        scene->RegisterSingleton(typeid(MiningTimerPixel), this);
}

void MiningTimerPixel::Awake() {
    Log::Info("Miner Timer Awake");
}

void MiningTimerPixel::OnEnable() {
    // Only the first enable resets the display; a later one keeps the countdown and its text.
    if (!firstEnable)
        return;
    firstEnable = false;
    if (Text* t = timerText.Get())
        t->text = "00:00";
    SetTimerState(false);
}

void MiningTimerPixel::SetTimerState(bool state) {
    if (GameObject* shown = timerObjects.Get())
        shown->SetActive(state);
    startMiningTimer = state;
}

void MiningTimerPixel::ShowRemaining(float seconds) {
    targetTime = std::max(0.0f, seconds);
    if (!startMiningTimer)
        SetTimerState(true);
}

void MiningTimerPixel::Update() {
    if (!startMiningTimer)
        return;
    // Never below zero: a time past the end reads 00:00, not "-1:-1".
    targetTime = std::max(0.0f, targetTime - static_cast<float>(Engine::Current().GetClock().DeltaTime()));
    Text* text = timerText.Get();
    if (text) {
        char buffer[48];
        // Both parts are floored first because %.0f rounds: 119.6 seconds gives "01:59", where
        // rounding would give "02:60".
        std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f", std::floor(targetTime / 60.0f),
                      std::floor(std::fmod(targetTime, 60.0f)));
        text->text = buffer;
    }
    AnimationController* anim = textAnim.Get();
    // played makes each switch happen once, so textColor saves the colour from before the red.
    // When a refresh lifts the time from 5 to 60, the other branch puts it back.
    if (targetTime <= warningSeconds && !played) {
        if (text) {
            textColor = text->color;
            text->color = Color{1, 0, 0, 1};
        }
        if (anim)
            anim->Play("Warning");
        played = true;
    } else if (targetTime >= warningSeconds && played) {
        if (text)
            text->color = textColor;
        if (anim)
            anim->StopPlayback();
        played = false;
    }
}

} // namespace pixora
