#include "ui/SoundsManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "ui/SoundPlayer.h"

#include <algorithm>

namespace pixora {

void SoundsManager::Awake() {
    audioSource = Object().GetComponent<AudioSource>();
    if (!audioSource)
        audioSource = Object().AddComponent<AudioSource>();
}

void SoundsManager::OnEnable() {
    // Every other press clicks too: controls made after the scene was built
    // (list entries, cells' buttons) and those nobody listed.
    Ref<SoundsManager> self(this);
    Engine::Current().Events().SetPressListener(this, [self](Selectable& pressed) {
        SoundsManager* sounds = self.Get();
        if (!sounds)
            return;
        const bool listed = std::any_of(sounds->sceneButtons.begin(), sounds->sceneButtons.end(),
                                        [&](const BtnSoundType& e) { return e.btn.Get() == &pressed; });
        if (!listed)
            sounds->PlayClick();
    });
    if (bound)
        return;
    bound = true;
    audioSource->SetVolume(standartVolume);
    for (const BtnSoundType& entry : sceneButtons)
        Bind(entry);
}

void SoundsManager::AddButton(BtnSoundType entry) {
    const bool listed = std::any_of(sceneButtons.begin(), sceneButtons.end(),
                                    [&](const BtnSoundType& e) { return e.btn == entry.btn.Get(); });
    if (listed)
        return;
    // Binding comes before the move below, which leaves entry without its contents.
    if (bound)
        Bind(entry);
    sceneButtons.push_back(std::move(entry));
}

void SoundsManager::ListButton(Button* button) {
    if (button && buttonClip)
        AddButton({button, buttonClip, SoundsPlayType::OneShot});
}

// A press plays its own entry as PlaySound(clip name, 0.4, 0, 0) plays each
// matching one. Going through the name would also play every other button
// that shares the clip: a scene whose buttons all click alike would stack a
// copy per button on each press.
void SoundsManager::Bind(const BtnSoundType& entry) {
    Button* button = entry.btn.Get();
    if (!button || !entry.clip)
        return;
    Ref<SoundsManager> self(this);
    // The listener holds its own copy of the entry, so later changes to sceneButtons do not reach
    // it.
    button->onClick.AddPersistentListener([self, entry] {
        if (SoundsManager* sounds = self.Get())
            sounds->Play(entry, buttonVolumeScale, 0.0f, 0.0);
    });
}

void SoundsManager::PlaySound(std::string_view clipNameToPlay, float volumeScale, float delayTimeToPlay,
                              double specifiedTimeToPlay) {
    for (const BtnSoundType& entry : sceneButtons) {
        if (entry.clip && entry.clip->name == clipNameToPlay)
            Play(entry, volumeScale, delayTimeToPlay, specifiedTimeToPlay);
    }
}

void SoundsManager::OnDisable() {
    Engine::Current().Events().ClearPressListener(this);
}

void SoundsManager::PlayClick() {
    if (buttonClip)
        Play({{}, buttonClip, SoundsPlayType::OneShot}, buttonVolumeScale, 0.0f, 0.0);
}

void SoundsManager::Play(const BtnSoundType& entry, float volumeScale, float delayTimeToPlay,
                         double specifiedTimeToPlay) {
    if (!audioSource)
        return;
    SoundPlayer::Timing timing;
    // With the default volume, 0.4 becomes 0.6 while 0.8 stays 0.8. The exact comparison works
    // because buttons pass this very constant.
    timing.oneShotScale = volumeScale == buttonVolumeScale ? standartVolume : volumeScale;
    // The entry's own delay wins unless it is 0: 0.5 against a caller's 2 gives 0.5, and 0 gives
    // 2.
    timing.delay = entry.playDelay != 0.0f ? entry.playDelay : delayTimeToPlay;
    timing.startAt = entry.specifiedTimeToPlay != 0.0f ? entry.specifiedTimeToPlay : specifiedTimeToPlay;
    SoundPlayer::Play(*audioSource, entry.clip, entry.playType, timing);
}

} // namespace pixora
