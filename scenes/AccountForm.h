#pragma once

#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

#include <string>
#include <string_view>

namespace pixora {

class GameObject;
struct SceneServices;

// The form pieces the account screens share, in the sign-in scene and the
// game scene: light input fields (a refused entry shows as a pale red face),
// the password eye, check marks, and the wiring of fields to their checks.
class AccountForm {
public:
    // Face of a field whose content is refused.
    static constexpr Color refusedFace = Color::FromRgba8(255, 205, 205);
    // Caption of a button that is not usable yet.
    static constexpr Color disabledCaption = Color::FromRgba8(150, 158, 172);

    // A white field 60 high whose text reads dark.
    static InputField* LightField(GameObject& parent, std::string_view name, std::string_view placeholder,
                                  float x, float y, float width);
    // A password field with the show/hide control at its right end.
    static InputField* PasswordField(GameObject& parent, std::string_view name, std::string_view placeholder,
                                     float x, float y, float width, SceneServices& services);
    // A hidden check mark at the right end of a row of width `right`.
    static GameObject* CheckMark(GameObject& parent, std::string_view name, float right, float y);
    // Enter in the field presses the button; Press does nothing while the
    // button is not usable.
    static void SubmitWith(InputField& field, Button& button);
    // Every press of the button hides target.
    static void HidesOnClick(Button& button, GameObject& target);

private:
    static void AddPasswordEye(InputField& field, SceneServices& services);
};

} // namespace pixora
