/*
 * Edits one line of UTF-8 text around a caret kept as a byte offset. Typed and pasted text passes
 * validation, a filter by content type and the character limit before it is inserted, while text
 * set by code is only validated. User edits end in Changed, which updates the labels before
 * listeners run. The event system holds the focus, routes keys here and calls FocusGained and
 * FocusLost; enabling and disabling the field keeps its Tab list current.
 */
#include "engine/ui/InputField.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <cctype>

namespace pixora {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of a well-formed UTF-8 sequence at s[i], or 0.
size_t SequenceLength(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 0x6, so two bytes. Zero marks a stray
    // continuation byte or an invalid lead.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(s[i + k])))
            return 0;
    }
    // Overlong two-byte forms and surrogates are not text.
    if (n == 2 && c < 0xC2)
        return 0;
    // 0xE0 followed by a byte below 0xA0 is overlong; 0xED followed by 0xA0 or more is a
    // surrogate.
    if (n == 3) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))
            return 0;
    }
    // 0xF0 followed by a byte below 0x90 is overlong; from 0xF4 0x90 on, the value lies past
    // U+10FFFF.
    if (n == 4) {
        auto c1 = static_cast<unsigned char>(s[i + 1]);
        if (c > 0xF4 || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
            return 0;
    }
    return n;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

size_t CodePoints(std::string_view s) {
    size_t count = 0;
    for (char c : s)
        count += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

// Keeps what a field of this type accepts, one code point at a time.
std::string Filter(std::string_view in, InputField::ContentType type, bool atStart) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        // The input must be valid UTF-8: a length of 0 would leave i in place forever. InsertText
        // checks this first.
        size_t n = SequenceLength(in, i);
        std::string_view cp = in.substr(i, n);
        i += n;
        if (cp == "\n" || cp == "\r" || cp == "\t")
            continue; // one-line field
        if (type == InputField::ContentType::IntegerNumber) {
            bool digit = cp.size() == 1 && std::isdigit(static_cast<unsigned char>(cp[0]));
            // A minus passes only as the first accepted character, with the caret at the start.
            bool sign = cp == "-" && atStart && out.empty();
            if (!digit && !sign)
                continue;
        } else if (type == InputField::ContentType::EmailAddress) {
            if (cp == " ")
                continue;
        }
        out.append(cp);
    }
    return out;
}

} // namespace

void InputField::SetText(std::string_view value) {
    SetTextWithoutNotify(value);
    onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Warning("InputField: ignored text that is not valid UTF-8");
        return;
    }
    text = value;
    caret = text.size();
    RefreshLabels();
}

std::string InputField::PlaceholderText() const {
    Text* p = placeholder.Get();
    return p ? p->text : std::string();
}

std::string InputField::DisplayText() const {
    if (contentType != ContentType::Password)
        return text;
    // One star per code point, not per byte: "é" takes two bytes but shows one star.
    return std::string(CodePoints(text), '*');
}

bool InputField::IsFocused() const {
    return Engine::Exists() && Engine::Current().Events().Focused() == this;
}

void InputField::InsertText(std::string_view utf8) {
    if (!IsInteractable())
        return;
    if (!IsValidUtf8(utf8)) {
        Log::Warning("InputField: ignored typed text that is not valid UTF-8");
        return;
    }
    std::string accepted = Filter(utf8, contentType, caret == 0);
    if (characterLimit > 0) {
        // The min keeps the unsigned subtraction from wrapping when SetText stored more than the
        // limit.
        size_t room =
            static_cast<size_t>(characterLimit) - std::min<size_t>(CodePoints(text), characterLimit);
        // keep counts bytes and used counts code points, so the cut cannot split a character: with
        // room 2, "aéb" keeps 3 bytes.
        size_t keep = 0;
        for (size_t used = 0; keep < accepted.size() && used < room; ++used)
            keep += SequenceLength(accepted, keep);
        accepted.resize(keep);
    }
    // Returning before ReplaceSelection means input that was filtered out entirely does not erase
    // the selection.
    if (accepted.empty())
        return;
    ReplaceSelection();
    text.insert(caret, accepted);
    caret += accepted.size();
    Changed(true);
}

bool InputField::ReplaceSelection() {
    if (!allSelected)
        return false;
    allSelected = false;
    text.clear();
    caret = 0;
    return true;
}

std::string InputField::CopyText() const {
    return allSelected && contentType != ContentType::Password ? text : std::string();
}

std::string InputField::CutText() {
    std::string taken = CopyText();
    if (!taken.empty() && IsInteractable() && ReplaceSelection())
        Changed(true);
    return taken;
}

void InputField::Backspace() {
    if (IsInteractable() && ReplaceSelection()) {
        Changed(true);
        return;
    }
    if (!IsInteractable() || caret == 0)
        return;
    // Steps back over continuation bytes to the lead byte. In "aé" with the caret at 3, start goes
    // from 2 to 1 and two bytes are erased.
    size_t start = caret - 1;
    while (start > 0 && IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    text.erase(start, caret - start);
    caret = start;
    Changed(true);
}

void InputField::Delete() {
    if (IsInteractable() && ReplaceSelection()) {
        Changed(true);
        return;
    }
    if (!IsInteractable() || caret >= text.size())
        return;
    size_t n = SequenceLength(text, caret);
    text.erase(caret, n ? n : 1);
    Changed(true);
}

void InputField::MoveCaret(int codePoints) {
    allSelected = false;
    for (; codePoints > 0 && caret < text.size(); --codePoints) {
        size_t n = SequenceLength(text, caret);
        caret += n ? n : 1;
    }
    for (; codePoints < 0 && caret > 0; ++codePoints) {
        --caret;
        while (caret > 0 && IsContinuation(static_cast<unsigned char>(text[caret])))
            --caret;
    }
}

void InputField::OnPointerClick(PointerEventData&) {
    if (IsInteractable())
        Engine::Current().Events().SetFocus(this);
}

void InputField::OnEnable() {
    Engine::Current().Events().AddField(*this);
    RefreshLabels();
}

// Leaves the Tab list before giving up the focus, so a disabled field receives no more keys.
void InputField::OnDisable() {
    EventSystem& events = Engine::Current().Events();
    events.RemoveField(*this);
    if (events.Focused() == this)
        events.SetFocus(nullptr);
}

void InputField::FocusGained() {
    caret = text.size();
}

// The event system has already moved the focus when it calls this, so IsFocused is false inside
// onEndEdit handlers.
void InputField::FocusLost() {
    allSelected = false;
    onEndEdit.Invoke(text);
}

void InputField::Changed(bool notify) {
    RefreshLabels();
    if (notify)
        onValueChanged.Invoke(text);
}

void InputField::RefreshLabels() {
    if (Text* t = textComponent.Get())
        t->text = DisplayText();
    if (Text* p = placeholder.Get())
        p->SetEnabled(text.empty());
}

} // namespace pixora
