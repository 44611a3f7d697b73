#pragma once

#include "engine/Ref.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace pixora {

class Text;

// A one-line text entry. A click focuses it; while focused, typed text and
// keys from the event system edit it at the caret. Tab moves to the next field,
// Enter ends the edit. `textComponent` shows the text (masked for passwords)
// and `placeholder` shows only while the text is empty.
class InputField : public Selectable, public PointerClickHandler {
public:
    enum class ContentType { Standard, Password, EmailAddress, IntegerNumber };

    Ref<Text> textComponent;
    Ref<Text> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // 0: no limit, counted in code points

    // Called with the new text after every change by the player or by SetText.
    Event<const std::string&> onValueChanged;
    // Called with the text when Enter ends an edit, before onEndEdit.
    Event<const std::string&> onSubmit;
    // Called with the text when an edit ends: Enter, Escape, Tab, focus lost.
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    // The placeholder's text ("" without one); the headless driver finds
    // fields by it.
    std::string PlaceholderText() const;
    // The text as shown: one "*" per code point for passwords.
    std::string DisplayText() const;

    bool IsFocused() const;
    // Caret as a byte offset into the text, always on a code point boundary.
    size_t CaretPosition() const { return caret; }

    // Editing, as the event system delivers it to the focused field.
    void InsertText(std::string_view utf8);
    void Backspace();
    void Delete();
    void MoveCaret(int codePoints);
    void MoveCaretToStart() {
        caret = 0;
        allSelected = false;
    }
    void MoveCaretToEnd() {
        caret = text.size();
        allSelected = false;
    }
    // Selects the whole text: the next typing, Backspace or Delete replaces
    // it, Copy and Cut take it.
    void SelectAll() { allSelected = !text.empty(); }
    bool AllSelected() const { return allSelected; }
    // The selected text for the clipboard; nothing from a password field.
    std::string CopyText() const;
    // Copy, then remove the selection.
    std::string CutText();

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EventSystem;
    // Called by the event system when focus arrives or leaves.
    void FocusGained();
    void FocusLost();
    void Changed(bool notify);
    void RefreshLabels();

    // Removes the whole text when it is selected; true when it did.
    bool ReplaceSelection();

    std::string text;
    size_t caret = 0;
    bool allSelected = false;
};

} // namespace pixora
