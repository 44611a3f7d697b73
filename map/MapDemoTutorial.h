#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace pixora {

class Button;
class GameObject;
class PrefsStore;
class Text;

// The paged picture tutorial shown to a player who has not finished it: next
// and previous buttons page through the pictures, the last page offers
// "complete", and finishing stores "MapTutorialPassed" in the encrypted store
// so the tutorial is not shown again (until the store is cleared at sign-out).
class MapDemoTutorial : public Behaviour {
public:
    static constexpr std::string_view passedKey = "MapTutorialPassed";
    static constexpr std::string_view firstPassedKey = "TutorialPassed";

    // --- Set in the scene. ---
    Ref<GameObject> demoTutorialUI;
    Ref<Button> nextBtn;
    Ref<Button> nextBtnView;
    Ref<Button> prevBtnView;
    Ref<GameObject> completeBtn;
    Ref<GameObject> skipBtn;
    Ref<Text> currentImageText;
    std::vector<Ref<GameObject>> demoImages;
    PrefsStore* encryptedPrefs = nullptr;

    // --- State. ---
    int32_t currentImage = 0;

    void NextDemoImage();
    void PreviousDemoImage();
    void FinishDemoTutorial();
    void RefreshUI();
    // Shows (true) or hides (false) the panel.
    void DemoTutorialState(bool state);

    void Start() override;

private:
    void ShowPage(int32_t page);
    int32_t PageCount() const { return static_cast<int32_t>(demoImages.size()); }
};

} // namespace pixora
