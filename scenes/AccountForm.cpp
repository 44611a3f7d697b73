/*
 * Builds and wires the input pieces that account screens are made of. PasswordField starts from
 * LightField and adds the eye, so both kinds of field share one look. The two wiring helpers add
 * listeners that hold Refs, so a press or submit after the other object is gone does nothing.
 */
#include "scenes/AccountForm.h"

#include "account/ShowHidePasswordBtn.h"
#include "engine/Config.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/SceneServices.h"
#include "scenes/UiFactory.h"
#include "scenes/UiTheme.h"

namespace pixora {
namespace {

constexpr Color fieldText = Color::FromRgba8(24, 28, 36);
constexpr Color fieldHint = Color::FromRgba8(118, 126, 140);

} // namespace

InputField* AccountForm::LightField(GameObject& parent, std::string_view name, std::string_view placeholder,
                                    float x, float y, float width) {
    InputField* field = UiFactory::Field(parent, name, placeholder, {x, y, width, 60});
    // The face, text and hint are recoloured together, because dark text needs the white face to
    // be readable.
    if (auto* face = field->Object().GetComponent<Image>())
        face->color = Color::White();
    if (Text* t = field->textComponent.Get())
        t->color = fieldText;
    if (Text* t = field->placeholder.Get())
        t->color = fieldHint;
    return field;
}

InputField* AccountForm::PasswordField(GameObject& parent, std::string_view name,
                                       std::string_view placeholder, float x, float y, float width,
                                       SceneServices& services) {
    InputField* field = LightField(parent, name, placeholder, x, y, width);
    field->contentType = InputField::ContentType::Password;
    AddPasswordEye(*field, services);
    return field;
}

void AccountForm::AddPasswordEye(InputField& field, SceneServices& services) {
    GameObject& o = field.Object();
    float width = o.Transform().SizeDelta().x;
    // Leave room on the right of the text for the eye.
    for (const Ref<Text>& label : {field.textComponent, field.placeholder}) {
        if (Text* t = label.Get()) {
            // On a label stretched over the field with a centred pivot, -28 leaves 14 on both
            // sides, and the further 84 with the shift of -42, its half, comes off the right side
            // only. In a field 404 wide the text then runs from 14 to 306, clear of the eye
            // buttons at 314 to 394.
            t->Object().Transform().SetSizeDelta({-28 - 84, -28});
            t->Object().Transform().SetAnchoredPosition({-42, 0});
        }
    }
    // Both buttons take the same rectangle, so they are meant to be shown one at a time.
    auto icon = [&](std::string_view name, std::string_view key, std::string_view caption) {
        Button* b = UiFactory::MakeButton(o, name, services.config.GetString(key, caption),
                                          {width - 90, 10, 80, 40}, UiTheme::neutral);
        return b->Object().GetComponent<Image>();
    };
    auto* eye = o.AddComponent<ShowHidePasswordBtn>();
    eye->inputField = &field;
    // hideBtn shows while the text is masked: pressing it reveals the text.
    eye->hideBtn = icon("ShowPasswordButton", "sign_in.show_password", "Show");
    eye->showBtn = icon("HidePasswordButton", "sign_in.hide_password", "Hide");
}

GameObject* AccountForm::CheckMark(GameObject& parent, std::string_view name, float right, float y) {
    // The mark ends at right and is centred on a field 60 high placed at the same y: 12 above, 36
    // for the mark and 12 below.
    GameObject* mark = UiFactory::Place(parent, name, {right - 36, y + 12, 36, 36});
    auto* image = mark->AddComponent<Image>();
    image->sprite = "Check";
    image->color = UiTheme::success;
    image->raycastTarget = false;
    mark->SetActive(false);
    return mark;
}

void AccountForm::SubmitWith(InputField& field, Button& button) {
    // The listener stays on the field, so it holds a Ref and not the reference passed in, which
    // may be gone when Enter is pressed.
    Ref<Button> ref(&button);
    field.onSubmit.AddPersistentListener([ref](const std::string&) {
        if (Button* b = ref.Get())
            b->Press();
    });
}

void AccountForm::HidesOnClick(Button& button, GameObject& target) {
    Ref<GameObject> ref(&target);
    button.onClick.AddPersistentListener([ref] {
        if (GameObject* o = ref.Get())
            o->SetActive(false);
    });
}

} // namespace pixora
