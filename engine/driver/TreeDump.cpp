/*
 * Writes an object tree as indented text. Print starts PrintNode at depth 0, which writes one line
 * for the node and then calls itself for its built children. Describe turns each live component
 * into a short phrase, and Quoted keeps texts on a single line. Hidden objects are printed as
 * well, marked as such.
 */
#include "engine/driver/TreeDump.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace pixora {

namespace {

// Escapes line feeds, quotes and backslashes, so a text with a line break cannot split a node's
// line: say "hi" prints as "say \"hi\"".
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The first matching type decides the phrase. A component of none of these types gives an empty
// string, which PrintNode leaves out; an empty text still prints as text="".
std::string Describe(const Component& c) {
    if (const auto* text = dynamic_cast<const Text*>(&c)) {
        return "text=" + Quoted(text->text);
    }
    if (const auto* button = dynamic_cast<const Button*>(&c)) {
        return button->Interactable() ? "button" : "button(not interactable)";
    }
    if (const auto* toggle = dynamic_cast<const Toggle*>(&c)) {
        return std::string(toggle->IsOn() ? "toggle(on" : "toggle(off") +
               (toggle->Interactable() ? ")" : ", not interactable)");
    }
    if (const auto* field = dynamic_cast<const InputField*>(&c)) {
        // DisplayText: a password shows as its mask here too.
        std::string out = "input(placeholder=" + Quoted(field->PlaceholderText()) +
                          ", text=" + Quoted(field->DisplayText());
        if (!field->Interactable()) {
            out += ", not interactable";
        }
        return out + ")";
    }
    if (const auto* image = dynamic_cast<const Image*>(&c)) {
        return image->sprite.empty() ? "image" : "image(" + image->sprite + ")";
    }
    return {};
}

} // namespace

void TreeDump::Print(const GameObject& root, std::ostream& out) {
    PrintNode(root, out, 0);
}

void TreeDump::PrintNode(const GameObject& node, std::ostream& out, int depth) {
    // The state comes from the whole hierarchy, so an active child under an inactive parent reads
    // hidden.
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << node.Name() << "  "
        << (node.ActiveInHierarchy() ? "shown" : "hidden");
    for (const Component* c : node.Components()) {
        // A destroyed component can still be in the list; it is passed over before its fields are
        // read.
        if (c->IsDestroyed()) {
            continue;
        }
        const std::string what = Describe(*c);
        if (!what.empty()) {
            out << "  " << what;
        }
    }
    out << '\n';
    const auto children = node.BuiltChildren();
    const size_t shown = std::min(children.size(), maxChildren);
    for (size_t i = 0; i < shown; ++i) {
        PrintNode(*children[i], out, depth + 1);
    }
    // Counted from ChildCount rather than the built list, so children not built yet are included.
    // With 50 built out of 1000, 40 are printed and the line says 960 more.
    const size_t rest = node.ChildCount() - shown;
    if (rest > 0) {
        out << std::string(static_cast<size_t>(depth + 1) * 2, ' ') << "... " << rest << " more\n";
    }
}

} // namespace pixora
