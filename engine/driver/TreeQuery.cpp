/*
 * Searches an object tree for texts, buttons and fields, and works out how much of an object can
 * be seen. The three Find methods share Walk, which passes over hidden branches and visits a
 * parent before its children; each supplies a visitor that tests one object's components.
 * VisibleRect and IsWithin go the other way, climbing from an object through its parents.
 */
#include "engine/driver/TreeQuery.h"

#include "engine/GameObject.h"
#include "engine/TrimSpace.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <functional>

namespace pixora {

namespace {

// Visits shown objects depth first in draw order; visit returns false to stop.
bool Walk(GameObject& node, const std::function<bool(GameObject&)>& visit) {
    // A hidden object drops its whole branch but returns true, so its siblings are still visited.
    // False means a visitor asked to stop, and it passes up through every level.
    if (!TreeQuery::IsShown(&node)) {
        return true;
    }
    if (!visit(node)) {
        return false;
    }
    for (GameObject* child : node.BuiltChildren()) {
        if (!Walk(*child, visit)) {
            return false;
        }
    }
    return true;
}

bool IsShownText(const Text* text) {
    return text && text->Enabled() && !text->IsDestroyed();
}

} // namespace

bool TreeQuery::IsShown(const GameObject* object) {
    return object && !object->IsDestroyed() && object->ActiveInHierarchy();
}

// The match is case-sensitive and can be anywhere in the text. An empty fragment matches the first
// shown text.
const Text* TreeQuery::FindTextContaining(GameObject& root, std::string_view fragment) {
    const Text* found = nullptr;
    Walk(root, [&](GameObject& node) {
        for (Component* c : node.Components()) {
            const auto* text = dynamic_cast<const Text*>(c);
            if (IsShownText(text) && text->text.find(fragment) != std::string::npos) {
                found = text;
                return false;
            }
        }
        return true;
    });
    return found;
}

std::vector<Selectable*> TreeQuery::FindButtonsByLabel(GameObject& root, std::string_view label) {
    const std::string_view wanted = TrimSpace(label);
    std::vector<Selectable*> buttons;
    Walk(root, [&](GameObject& node) {
        // Button is tried before Toggle, so an object with both is reported as its button.
        Selectable* button = node.GetComponent<Button>();
        if (!button) {
            button = node.GetComponent<Toggle>();
        }
        if (!button || !button->IsInteractable()) {
            return true;
        }
        bool matches = false;
        // The inner walk starts at the button's own object, so a label there counts as well as one
        // on a descendant. It stops at the first match, which leaves matches true; otherwise the
        // last object visited leaves it false.
        Walk(node, [&](GameObject& inner) {
            const auto* text = inner.GetComponent<Text>();
            matches = IsShownText(text) && TrimSpace(text->text) == wanted;
            return !matches;
        });
        if (matches) {
            buttons.push_back(button);
        }
        return true;
    });
    return buttons;
}

std::vector<InputField*> TreeQuery::FindFieldsByPlaceholder(GameObject& root, std::string_view placeholder) {
    std::vector<InputField*> fields;
    Walk(root, [&](GameObject& node) {
        InputField* field = node.GetComponent<InputField>();
        // The placeholder must match exactly, blanks included, unlike button labels. Fields that
        // are not interactable are returned too, as that state is not checked here.
        if (field && field->IsActiveAndEnabled() && field->PlaceholderText() == placeholder) {
            fields.push_back(field);
        }
        return true;
    });
    return fields;
}

std::optional<Rect> TreeQuery::VisibleRect(const GameObject& object, const Rect& screen) {
    Rect visible = Rect::Intersect(object.Transform().WorldRect(), screen);
    // Starts at the parent, so a mask on the object itself does not clip it. Each enabled mask can
    // only shrink the result: an object spanning x 50 to 150 under a mask ending at 80 keeps a
    // width of 30.
    for (const GameObject* up = object.Parent(); up; up = up->Parent()) {
        const Mask* mask = up->GetComponent<Mask>();
        if (mask && mask->Enabled()) {
            visible = Rect::Intersect(visible, mask->ClipRect());
        }
    }
    // A rectangle without area in either direction counts as unseen, so a returned one has a
    // positive width and height.
    if (visible.width <= 0 || visible.height <= 0) {
        return std::nullopt;
    }
    return visible;
}

// Climbs from hit, so a hit on a button's label counts as within the button, but not the reverse.
// A null hit gives false.
bool TreeQuery::IsWithin(const GameObject* hit, const GameObject* target) {
    for (const GameObject* o = hit; o; o = o->Parent()) {
        if (o == target) {
            return true;
        }
    }
    return false;
}

} // namespace pixora
