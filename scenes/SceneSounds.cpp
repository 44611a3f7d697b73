#include "scenes/SceneSounds.h"

#include "engine/Config.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "ui/SoundsManager.h"

#include <vector>

namespace pixora {

SoundsManager& SceneSounds::Build(GameObject& root, const Config& config) {
    GameObject* object = GameObject::Create("SoundsManager", &root);
    object->AddComponent<AudioSource>();
    auto* sounds = object->AddComponent<SoundsManager>();
    sounds->standartVolume = static_cast<float>(config.GetDouble("sounds.standart_volume", 0.6));
    return *sounds;
}

void SceneSounds::ListButtons(GameObject& root, SoundsManager& sounds, const Config& config) {
    const std::string clipName = config.GetString("sounds.button_clip", "Click");
    std::shared_ptr<AudioClip> clip = Engine::Current().Assets().Get<AudioClip>(clipName);
    if (!clip) {
        Log::Warning("Sounds: no clip " + clipName + " for the buttons");
        return;
    }
    std::vector<Button*> buttons;
    for (GameObject* child : root.BuiltChildren()) {
        if (child->Name() != "MapArea")
            child->GetComponentsInChildren<Button>(buttons, true);
    }
    for (Button* button : buttons)
        sounds.AddButton({button, clip, SoundsPlayType::OneShot});
}

} // namespace pixora
