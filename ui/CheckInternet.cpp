/*
 * Polls the device's reachability and acts on changes alone: the first failed check shows the
 * panel, the first good one after it hides the panel and reloads the active scene. internetChecked
 * carries that state from one check to the next. The loop starts on the first enable, while the
 * scene holds the registered instance.
 */
#include "ui/CheckInternet.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "ui/UiUtils.h"

#include <typeinfo>

namespace pixora {

CheckInternet* CheckInternet::Instance() {
    if (!Engine::Exists())
        return nullptr;
    // The cast holds because RegisterIfNone stores a CheckInternet under this same key.
    return static_cast<CheckInternet*>(
        Engine::Current().Scenes().ActiveScene().RegisteredSingleton(typeid(CheckInternet)));
}

void CheckInternet::OnAttached() {
    RegisterIfNone();
}

// A destroyed instance reads as none, so a later one takes over at the next step.
void CheckInternet::FixedUpdate() {
    RegisterIfNone();
}

void CheckInternet::RegisterIfNone() {
    Scene* scene = Object().OwnerScene();
    if (scene && !scene->RegisteredSingleton(typeid(CheckInternet)))
        scene->RegisterSingleton(typeid(CheckInternet), this);
}

void CheckInternet::OnEnable() {
    // Enabling the object again must not start a second loop beside the first.
    if (started)
        return;
    started = true;
    StartRoutine(CheckRuntimeConnection());
}

Routine CheckInternet::CheckRuntimeConnection() {
    for (;;) {
        CheckConnection();
        co_await WaitSeconds(checkInterval);
    }
}

void CheckInternet::CheckConnection() {
    if (!device)
        return;
    UiUtils* ui = UiUtils::Instance();
    if (device->Reachability() == NetworkReachability::NotReachable) {
        if (internetChecked)
            return;
        if (ui)
            ui->ShowNoInternet(true);
        Log::Info("Error: Check internet connection!");
        internetChecked = true;
        return;
    }
    if (!internetChecked)
        return;
    if (ui)
        ui->ShowNoInternet(false);
    internetChecked = false;
    SceneManager& scenes = Engine::Current().Scenes();
    scenes.LoadScene(scenes.ActiveSceneIndex());
}

} // namespace pixora
