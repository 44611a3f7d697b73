#pragma once

#include "engine/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <string_view>

namespace pixora {

class Button;
class GameObject;
class Image;
class Toggle;

// Builds the widgets of every scene in one look. Boxes are given as a layout
// sketch reads them: x, y of the top-left corner measured from the parent's
// top-left corner, downwards, then width and height.
class UiFactory {
public:
    // Scene wiring: a handler that survives RemoveAllListeners, bound to a
    // target that may be gone by the time it runs.
    template <class T, class... Args> static auto Bound(T& target, void (T::*method)(Args...)) {
        Ref<T> ref(&target);
        return [ref, method](Args... args) {
            if (T* t = ref.Get())
                (t->*method)(args...);
        };
    }
    // The same, as a button's click handler.
    template <class T> static void OnClick(Button* button, T& target, void (T::*method)()) {
        button->onClick.AddPersistentListener(Bound(target, method));
    }

    struct Box {
        float x = 0, y = 0, width = 0, height = 0;
    };

    static GameObject* Place(GameObject& parent, std::string_view name, Box box);
    // Fills the parent's rectangle, inset by margin on every side.
    static GameObject* Stretch(GameObject& parent, std::string_view name, float margin = 0);

    // A rounded panel behind the object.
    static Image* Panel(GameObject& object, Color color);
    // A flat rectangle of colour behind the object.
    static Image* Fill(GameObject& object, Color color);
    // A progress bar: a rounded track named name with a "Fill" child that
    // fills from the left; neither takes taps. Returns the fill.
    static Image* Bar(GameObject& parent, std::string_view name, Box box, Color fill, Color track);
    static Text* AddText(GameObject& object, std::string_view value, int size, Color color,
                         Text::Alignment alignment, bool bold = false);
    static Text* Label(GameObject& parent, std::string_view name, std::string_view value, Box box, int size,
                       Color color, Text::Alignment alignment = Text::Alignment::MiddleLeft,
                       bool bold = false);
    // A button whose first child, "Label", carries its caption.
    static Button* MakeButton(GameObject& parent, std::string_view name, std::string_view caption, Box box,
                              Color color);
    // A labelled on/off switch on a dark pill: a box with a check mark, then the caption.
    static Toggle* Switch(GameObject& parent, std::string_view name, std::string_view caption, Box box);
    static InputField* Field(GameObject& parent, std::string_view name, std::string_view placeholder, Box box,
                             InputField::ContentType type = InputField::ContentType::Standard);
    // A hidden full-screen layer that dims what lies below and takes every
    // click, with a centred card of the given size; returns the layer, the
    // card is its child "Card".
    static GameObject* Modal(GameObject& parent, std::string_view name, float cardWidth, float cardHeight);
};

} // namespace pixora
