#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pixora {

class Button;
class Text;

// The content patcher's window that offers an optional content update: the
// download size, the release notes, and an OK and a cancel button whose
// actions the caller attaches. It starts hidden.
class UpdateInfoWindow : public Behaviour {
public:
    // --- Set in the scene. ---
    Ref<Text> patchSizeText;
    Ref<Text> releaseNotesText;
    Ref<Button> okButton;
    Ref<Button> cancelButton;
    std::string sizeLabel = "Download size: ";

    // Replaces what the button does.
    void SetOkAction(std::function<void()> action);
    void SetCancelAction(std::function<void()> action);
    void SetPatchSize(int64_t bytes);
    void SetReleaseNotes(const std::string& notes);
    void Show();
    void Hide();

    // "1.5 MB", "12.0 KB", "300 B".
    static std::string SizeText(int64_t bytes);

private:
    static void Bind(const Ref<Button>& button, std::function<void()> action);
};

} // namespace pixora
