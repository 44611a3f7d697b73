#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace pixora {

class Image;
class InputField;

// The eye beside a password field. Two icons, each carrying a button: while
// the password is masked only hideBtn shows, and pressing it shows the text;
// while shown only showBtn shows, and pressing it masks the text again.
// Every time the control is enabled the password starts masked.
class ShowHidePasswordBtn : public Behaviour {
public:
    // --- Set in the scene. ---
    Ref<InputField> inputField;
    Ref<Image> showBtn;
    Ref<Image> hideBtn;

    void ShowPassword();
    void HidePassword();

    void OnEnable() override;

private:
    void Apply(bool masked);
};

} // namespace pixora
