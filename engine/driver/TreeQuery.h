#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

class Selectable;
class GameObject;
class InputField;
class Text;

// Finds what the headless driver looks for in a tree, as a player would see
// it: only objects active in the hierarchy count as shown, and only built
// parts are searched (parts not built yet are hidden by definition).
class TreeQuery {
public:
    // Active and not destroyed.
    static bool IsShown(const GameObject* object);
    // The first shown, enabled text widget whose text contains fragment.
    static const Text* FindTextContaining(GameObject& root, std::string_view fragment);
    // Shown, interactable buttons and toggles with a shown label reading
    // exactly label (blanks at the ends ignored), in draw order (the last is on top).
    static std::vector<Selectable*> FindButtonsByLabel(GameObject& root, std::string_view label);
    // Shown input fields whose placeholder reads placeholder, in draw order.
    static std::vector<InputField*> FindFieldsByPlaceholder(GameObject& root, std::string_view placeholder);
    // The part of the object's rectangle not clipped away by masks above it
    // (world space); empty when nothing of it can be seen.
    static std::optional<Rect> VisibleRect(const GameObject& object, const Rect& screen);
    // True when target is hit or one of hit's ancestors.
    static bool IsWithin(const GameObject* hit, const GameObject* target);
};

} // namespace pixora
