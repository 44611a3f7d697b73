/*
 * Switches a password field between masked and plain text. OnEnable masks the field and binds both
 * icons; each press ends in Apply, which swaps the icons and redraws the text. No separate state
 * is kept: the active icon and the field's content type carry it.
 */
#include "account/ShowHidePasswordBtn.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

#include <string>

namespace pixora {
namespace {

void Bind(const Ref<Image>& icon, ShowHidePasswordBtn& target, void (ShowHidePasswordBtn::*method)()) {
    Image* image = icon.Get();
    if (!image)
        return;
    Button* button = image->Object().GetComponent<Button>();
    if (!button)
        return;
    // Rebound at every enable: drop the previous binding first.
    button->onClick.RemoveAllListeners();
    // The listener tests the Ref at each press, so a press after the control has gone does
    // nothing.
    Ref<ShowHidePasswordBtn> ref(&target);
    button->onClick.AddListener([ref, method] {
        if (ShowHidePasswordBtn* t = ref.Get())
            (t->*method)();
    });
}

} // namespace

void ShowHidePasswordBtn::OnEnable() {
    HidePassword();
    // The pairing is crossed on purpose: showBtn is visible while the text is readable, so
    // pressing it masks.
    Bind(showBtn, *this, &ShowHidePasswordBtn::HidePassword);
    Bind(hideBtn, *this, &ShowHidePasswordBtn::ShowPassword);
}

void ShowHidePasswordBtn::ShowPassword() {
    Apply(false);
}

void ShowHidePasswordBtn::HidePassword() {
    Apply(true);
}

void ShowHidePasswordBtn::Apply(bool masked) {
    if (Image* hide = hideBtn.Get())
        hide->Object().SetActive(masked);
    if (Image* show = showBtn.Get())
        show->Object().SetActive(!masked);
    InputField* field = inputField.Get();
    if (!field)
        return;
    field->contentType = masked ? InputField::ContentType::Password : InputField::ContentType::Standard;
    // Setting the same text again redraws it in the new form.
    std::string text = field->GetText();
    // Set without notifying, so a mere redraw does not count as an edit.
    field->SetTextWithoutNotify(text);
}

} // namespace pixora
