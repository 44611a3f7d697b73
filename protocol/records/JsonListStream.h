#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pixora {

// Reads one JSON object as it arrives in pieces, handing each entry of one
// list member (an array of objects) on as its own text the moment it is
// complete, so an answer of a million entries is never held whole. Every
// other member is kept, small, as the text of an object of its own (Rest),
// for the record reader. The structure between entries is checked here; each
// entry and the rest are checked by whoever reads them.
//
// A text that breaks the structure, an entry or member above the size limit,
// or a refusal by the entry reader ends the reading: Error says why, and no
// further entry is handed on.
class JsonListStream {
public:
    // Returns false to refuse the whole text.
    using Entry = std::function<bool(std::string_view entryJson)>;

    JsonListStream(std::string listKey, Entry onEntry, size_t maxPieceBytes = 1 << 20);

    // Reads the next piece of the text.
    void Feed(std::string_view piece);
    // The text ended; true when it was one whole object with nothing after it.
    bool Finish();
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    // Every member but the list, as one JSON object ("{}" at least), once Finish
    // returned true.
    const std::string& Rest() const { return rest; }
    size_t Entries() const { return entries; }

private:
    enum class State {
        Start,      // before the opening brace
        Key,        // expecting a key or the closing brace
        KeyText,    // inside a key
        Colon,      // after a key
        Value,      // before a member's value
        OtherValue, // inside the value of another member
        ListOpen,   // the list's value: "[" or null
        ListNull,   // inside "null" as the list's value
        ListEntry,  // expecting an entry or "]"
        EntryText,  // inside an entry
        ListNext,   // after an entry: "," or "]"
        MemberNext, // after a member: "," or "}"
        End,        // after the closing brace
    };
    void Fail(std::string why);
    void Step(char c);
    // Adds c to the value being read into `into`; true once it is complete.
    bool Scan(char c, std::string& into);

    std::string listKey;
    Entry onEntry;
    size_t maxPieceBytes;
    State state = State::Start;
    std::string key;
    std::string piece; // the entry or member value being read
    std::string rest = "{";
    std::string error;
    size_t entries = 0;
    size_t offset = 0;
    bool keyEscape = false;
    // Inside a value: nesting depth, in a string, after a backslash, in a bare word.
    int depth = 0;
    bool inString = false;
    bool escape = false;
    bool bareWord = false;
    bool listSeen = false;
    bool restHasMember = false;
};

} // namespace pixora
