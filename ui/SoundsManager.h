#pragma once

#include "engine/NewestInstance.h"
#include "engine/Ref.h"
#include "ui/SoundsPlayType.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pixora {

class AudioSource;
class Button;
struct AudioClip;

// One button sound: the clip (its name is the key PlaySound looks for) that a
// click on btn plays, and how.
struct BtnSoundType {
    Ref<Button> btn;
    std::shared_ptr<AudioClip> clip;
    SoundsPlayType playType = SoundsPlayType::OneShot;
    float playDelay = 0.0f;
    // A time on the audio clock; 0 takes the caller's.
    float specifiedTimeToPlay = 0.0f;
};

// Click sounds of the scene's listed buttons, played on this object's own
// audio source. The newest SoundsManager created is the instance.
//
// When first enabled it sets the source's volume to standartVolume and binds
// a click handler on every listed button that plays the button's own entry
// with a volume scale of 0.4 (which one-shots read as "use standartVolume"),
// so buttons may share a clip. Buttons listed later with AddButton are bound
// at once. Any other button or toggle pressed while it is enabled plays
// buttonClip.
class SoundsManager : public NewestInstance<SoundsManager> {
public:
    // The scale the buttons pass; a one-shot asked for it plays at standartVolume.
    static constexpr float buttonVolumeScale = 0.4f;

    // --- Set in the scene. ---
    float standartVolume = 0.6f;
    std::vector<BtnSoundType> sceneButtons;
    // The click of buttons listed with ListButton.
    std::shared_ptr<AudioClip> buttonClip;

    // Lists a button with its sound (binding it when the manager already
    // runs); a button already listed keeps its first entry.
    void AddButton(BtnSoundType entry);
    // Lists a button with buttonClip as a one-shot.
    void ListButton(Button* button);

    // Plays every listed entry whose clip is named clipNameToPlay, in list
    // order, each by its play type. Names no entry has play nothing.
    void PlaySound(std::string_view clipNameToPlay, float volumeScale, float delayTimeToPlay,
                   double specifiedTimeToPlay);

    // The button click, for presses that are no control's (a tap on a map cell).
    void PlayClick();

    AudioSource* Source() const { return audioSource; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind(const BtnSoundType& entry);
    void Play(const BtnSoundType& entry, float volumeScale, float delayTimeToPlay,
              double specifiedTimeToPlay);

    AudioSource* audioSource = nullptr;
    bool bound = false;
};

} // namespace pixora
