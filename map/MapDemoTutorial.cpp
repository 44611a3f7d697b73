/*
 * Runs a paged tutorial until its completion key is stored. Start shows the panel and wires the
 * buttons; each page turn goes through ShowPage, which switches the picture and then lets
 * RefreshUI set the counter and buttons from currentImage. Finishing stores the key, hides the
 * panel and shows a hint.
 */
#include "map/MapDemoTutorial.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/UiUtils.h"

#include <string>

namespace pixora {
namespace {

void Show(GameObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

// Accepts a reference to an object or to a component; for a component, the object that carries it
// is switched. An empty reference is ignored.
template <class T> void Show(const Ref<T>& ref, bool shown) {
    if (T* target = ref.Get()) {
        if constexpr (std::is_same_v<T, GameObject>)
            target->SetActive(shown);
        else
            target->Object().SetActive(shown);
    }
}

// The listener keeps a Ref and looks the target up at each click, so it does nothing once the Ref
// no longer resolves.
template <class Self> void Wire(const Ref<Button>& button, Self* self, void (Self::*method)()) {
    Button* b = button.Get();
    if (!b)
        return;
    Ref<Self> ref(self);
    b->onClick.AddListener([ref, method] {
        if (Self* s = ref.Get())
            (s->*method)();
    });
}

} // namespace

void MapDemoTutorial::Start() {
    // Without a store there is no record of completion to check, so the tutorial stays hidden.
    if (!encryptedPrefs || encryptedPrefs->HasKey(passedKey))
        return;
    // Without a page there is nothing to page through or finish.
    if (demoImages.empty()) {
        Log::Warning("MapDemoTutorial: the tutorial has no pages; not shown");
        return;
    }
    DemoTutorialState(true);
    Wire(nextBtn, this, &MapDemoTutorial::NextDemoImage);
    Wire(nextBtnView, this, &MapDemoTutorial::NextDemoImage);
    Wire(prevBtnView, this, &MapDemoTutorial::PreviousDemoImage);
    // completeBtn refers to an object, so its Button component has to be looked up before wiring.
    if (GameObject* complete = completeBtn.Get())
        if (auto* button = complete->GetComponent<Button>())
            Wire(Ref<Button>(button), this, &MapDemoTutorial::FinishDemoTutorial);
}

void MapDemoTutorial::RefreshUI() {
    int32_t n = PageCount();
    if (Text* text = currentImageText.Get())
        text->text = std::to_string(currentImage + 1) + "/" + std::to_string(n);
    if (currentImage < n) {
        Show(nextBtnView, true);
        Show(completeBtn, false);
        Show(nextBtn, true);
    }
    // Runs after the block above and overrides it on the last page: with 3 pages, currentImage 2
    // passes both tests and ends with "complete" shown and next hidden.
    if (currentImage + 1 == n) {
        Show(nextBtnView, false);
        Show(skipBtn, false);
        Show(completeBtn, true);
        Show(nextBtn, false);
    }
    Show(prevBtnView, currentImage > 0);
}

// Hides whichever pictures are active, not just the previous page, so one picture at most remains.
// currentImage must be set before RefreshUI reads it.
void MapDemoTutorial::ShowPage(int32_t page) {
    for (const Ref<GameObject>& image : demoImages)
        if (GameObject* object = image.Get(); object && object->ActiveSelf())
            object->SetActive(false);
    currentImage = page;
    if (page >= 0 && page < PageCount())
        Show(demoImages[static_cast<size_t>(page)].Get(), true);
    RefreshUI();
}

void MapDemoTutorial::NextDemoImage() {
    // On the last page the index stays put, and the same page is simply shown again.
    ShowPage(currentImage + 1 < PageCount() ? currentImage + 1 : currentImage);
}

void MapDemoTutorial::PreviousDemoImage() {
    ShowPage(currentImage > 0 ? currentImage - 1 : currentImage);
}

void MapDemoTutorial::DemoTutorialState(bool state) {
    Show(demoTutorialUI, state);
    RefreshUI();
}

void MapDemoTutorial::FinishDemoTutorial() {
    if (encryptedPrefs)
        encryptedPrefs->SetInt(passedKey, 1);
    DemoTutorialState(false);
    // This key is separate from the one just stored and is only read here; it selects the wording
    // of the hint.
    bool returning = encryptedPrefs && encryptedPrefs->HasKey(firstPassedKey);
    if (UiUtils* ui = UiUtils::Instance())
        ui->TopNotification(returning ? "Continue mining!)" : "Tap on a pixel to start mining!)", 4.0, 2.0);
}

} // namespace pixora
