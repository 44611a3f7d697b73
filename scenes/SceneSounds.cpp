#include "scenes/SceneSounds.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TrimSpace.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "ui/EnviroSoundsManager.h"
#include "ui/SoundsManager.h"

#include <vector>

namespace pixora {
namespace {

// "TreeCut, Coin" -> {"TreeCut", "Coin"}.
std::vector<std::string> ClipNames(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = TrimSpace(list.substr(0, comma));
        if (!name.empty())
            names.emplace_back(name);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return names;
}

} // namespace

SoundsManager& SceneSounds::Build(GameObject& root, const Config& config) {
    GameObject* object = GameObject::Create("SoundsManager", &root);
    object->AddComponent<AudioSource>();
    auto* sounds = object->AddComponent<SoundsManager>();
    sounds->standartVolume = static_cast<float>(config.GetDouble("sounds.standart_volume", 0.6));
    const std::string clipName = config.GetString("sounds.button_clip", "Click");
    sounds->buttonClip = Engine::Current().Assets().Get<AudioClip>(clipName);
    if (!sounds->buttonClip)
        Log::Warning("Sounds: no clip " + clipName + " for the buttons");

    GameObject* ambient = GameObject::Create("EnviroSoundsManager", &root);
    ambient->AddComponent<AudioSource>()->SetVolume(
        static_cast<float>(config.GetDouble("sounds.ambient_volume", 0.5)));
    auto* enviro = ambient->AddComponent<EnviroSoundsManager>();
    for (const std::string& name : ClipNames(config.GetString("sounds.ambient_clips", "TreeCut"))) {
        if (auto clip = Engine::Current().Assets().Get<AudioClip>(name))
            enviro->soundsToPlay.push_back({clip, name, SoundsPlayType::OneShot});
        else
            Log::Warning("Sounds: no ambient clip " + name);
    }
    return *sounds;
}

void SceneSounds::ListButtons(GameObject& root, SoundsManager& sounds) {
    std::vector<Button*> buttons;
    for (GameObject* child : root.BuiltChildren()) {
        if (child->Name() != "MapArea")
            child->GetComponentsInChildren<Button>(buttons, true);
    }
    for (Button* button : buttons)
        sounds.ListButton(button);
}

} // namespace pixora
