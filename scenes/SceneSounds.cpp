#include "scenes/SceneSounds.h"

#include "engine/CommaList.h"
#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "ui/EnviroSoundsManager.h"
#include "ui/SoundSettings.h"
#include "ui/SoundsManager.h"

#include <vector>

namespace pixora {

SoundsManager& SceneSounds::Build(GameObject& root, const Config& config, const PrefsStore& prefs) {
    SoundSettings::Apply(prefs, true);
    GameObject* object = GameObject::Create("SoundsManager", &root);
    object->AddComponent<AudioSource>()->SetOutput(std::string(SoundSettings::soundsGroup));
    auto* sounds = object->AddComponent<SoundsManager>();
    sounds->standartVolume = static_cast<float>(config.GetDouble("sounds.standart_volume", 0.6));
    const std::string clipName = config.GetString("sounds.button_clip", "Click");
    sounds->buttonClip = Engine::Current().Assets().Get<AudioClip>(clipName);
    if (!sounds->buttonClip)
        Log::Warning("Sounds: no clip " + clipName + " for the buttons");

    GameObject* ambient = GameObject::Create("EnviroSoundsManager", &root);
    auto* ambientSource = ambient->AddComponent<AudioSource>();
    ambientSource->SetVolume(static_cast<float>(config.GetDouble("sounds.ambient_volume", 0.5)));
    ambientSource->SetOutput(std::string(SoundSettings::musicGroup));
    auto* enviro = ambient->AddComponent<EnviroSoundsManager>();
    for (const std::string& name : CommaList(config.GetString("sounds.ambient_clips", "TreeCut"))) {
        if (auto clip = Engine::Current().Assets().Get<AudioClip>(name))
            enviro->soundsToPlay.push_back({clip, name, SoundsPlayType::OneShot});
        else
            Log::Warning("Sounds: no ambient clip " + name);
    }
    return *sounds;
}

void SceneSounds::ListButtons(GameObject& root, SoundsManager& sounds) {
    std::vector<Button*> buttons;
    // The name test covers root's direct children, so the whole subtree of a MapArea at that level
    // stays out.
    for (GameObject* child : root.BuiltChildren()) {
        if (child->Name() != "MapArea")
            child->GetComponentsInChildren<Button>(buttons, true);
    }
    for (Button* button : buttons)
        sounds.ListButton(button);
}

} // namespace pixora
