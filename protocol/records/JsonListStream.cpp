/*
 * Splits one JSON object into its list entries and its other members with a state machine whose
 * position survives between calls, so the text may be cut anywhere, even inside a string. Feed
 * copies plain runs inside entries itself and gives the other bytes to Step, which follows the
 * structure between members; Scan finds where a value ends and collects it in piece. Entries go to
 * onEntry, other members into rest. The first Fail stops the reading for good, and Finish comes
 * last because it closes rest.
 */
#include "protocol/records/JsonListStream.h"

#include <utility>

namespace pixora {
namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Delimiter(char c) {
    return Space(c) || c == ',' || c == '}' || c == ']';
}

} // namespace

JsonListStream::JsonListStream(std::string listKey, Entry onEntry, size_t maxPieceBytes)
    : listKey(std::move(listKey)), onEntry(std::move(onEntry)), maxPieceBytes(maxPieceBytes) {}

void JsonListStream::Fail(std::string why) {
    // The first error wins. offset counts from zero over all Feed calls, so "{" followed by "x" in
    // a second call is reported at byte 1.
    if (error.empty())
        error = std::move(why) + " at byte " + std::to_string(offset);
}

// Appends c to a value being read; true once the value is complete. A bare
// word (number, true, false, null) ends before its delimiter, which the
// caller reads again.
bool JsonListStream::Scan(char c, std::string& into) {
    // The first byte decides how the value will end: a bracket by depth, a quote by its closing
    // quote, a bare word by a delimiter.
    if (into.empty()) {
        bareWord = false;
        if (c == '{' || c == '[')
            depth = 1;
        else if (c == '"')
            inString = true;
        else if (Delimiter(c) || c == ':') {
            Fail("a value is missing");
            return false;
        } else
            bareWord = true;
        into.push_back(c);
        return false;
    }
    if (inString) {
        into.push_back(c);
        // Only the byte right after a backslash is taken as it is, so the middle quote of "a\"b"
        // does not end the string.
        if (escape)
            escape = false;
        else if (c == '\\')
            escape = true;
        else if (c == '"') {
            inString = false;
            // At depth 0 the string is the whole value; at depth 1 or more it is only a part of an
            // object or array.
            return depth == 0;
        }
        return false;
    }
    if (bareWord) {
        if (Delimiter(c))
            return true;
        into.push_back(c);
        return false;
    }
    // Brackets are counted without matching their kinds, so "[1}" ends here as a value and is left
    // to whoever reads the text.
    into.push_back(c);
    if (c == '"')
        inString = true;
    else if (c == '{' || c == '[')
        ++depth;
    else if (c == '}' || c == ']')
        return --depth == 0;
    return false;
}

void JsonListStream::Feed(std::string_view text) {
    for (size_t i = 0; i < text.size() && error.empty(); ++i, ++offset) {
        // Inside an entry most bytes need no look: copy runs of them at once.
        if (state == State::EntryText && !escape) {
            // The run stops at bytes that can change inString, escape or depth; the stopping byte
            // still goes through Step.
            size_t run = i;
            if (inString)
                while (run < text.size() && text[run] != '"' && text[run] != '\\')
                    ++run;
            else
                while (run < text.size() && text[run] != '"' && text[run] != '{' && text[run] != '}' &&
                       text[run] != '[' && text[run] != ']')
                    ++run;
            piece.append(text.data() + i, run - i);
            // Counts the copied run only. The loop adds one for the stopping byte, and the break
            // skips that when the run used up the text.
            offset += run - i;
            i = run;
            if (i == text.size())
                break;
        }
        Step(text[i]);
        if (piece.size() > maxPieceBytes)
            Fail("an entry or member above " + std::to_string(maxPieceBytes) + " bytes");
    }
}

void JsonListStream::Step(char c) {
    switch (state) {
    case State::Start:
        if (c == '{')
            state = State::Key;
        else if (!Space(c))
            Fail("the text is not a JSON object");
        return;
    case State::Key:
        if (c == '"') {
            key.clear();
            keyEscape = false;
            state = State::KeyText;
        } else if (c == '}' && !restHasMember && !listSeen) {
            // Reached for an empty object only: after a comma some member has been read, so
            // {"a":1,} is refused.
            state = State::End;
        } else if (!Space(c)) {
            Fail("a key is missing");
        }
        return;
    case State::KeyText:
        if (keyEscape) {
            keyEscape = false;
            key.push_back(c);
        } else if (c == '\\') {
            keyEscape = true;
            // The backslash stays in key, so rest gets the key as it was spelt; that raw spelling
            // is also what is compared with listKey.
            key.push_back(c);
        } else if (c == '"') {
            state = State::Colon;
        } else {
            key.push_back(c);
            if (key.size() > 256)
                Fail("a key above 256 bytes");
        }
        return;
    case State::Colon:
        if (c == ':')
            state = key == listKey ? State::ListOpen : State::Value;
        else if (!Space(c))
            Fail("a colon is missing");
        return;
    case State::Value:
        // This byte may already be the value's first, so it falls through to OtherValue after the
        // reset.
        piece.clear();
        depth = 0;
        inString = escape = false;
        state = State::OtherValue;
        [[fallthrough]];
    case State::OtherValue:
        if (Space(c) && piece.empty())
            return;
        if (Scan(c, piece)) {
            if (restHasMember)
                rest.push_back(',');
            rest.append("\"").append(key).append("\":").append(piece);
            restHasMember = true;
            piece.clear();
            // Must change before the delimiter is stepped again. In {"v":12,"w":3} the comma ends
            // 12 without joining it, rest becomes {"v":12 and MemberNext then reads that comma.
            state = State::MemberNext;
            // A bare word ends on its delimiter, which belongs to what follows.
            if (bareWord)
                Step(c);
        }
        return;
    case State::ListOpen:
        if (listSeen)
            return Fail("the list comes twice");
        if (c == '[') {
            listSeen = true;
            state = State::ListEntry;
        } else if (c == 'n') {
            listSeen = true;
            // key is no longer needed for the comparison, so it collects the letters of null.
            key = "n";
            state = State::ListNull;
        } else if (!Space(c)) {
            Fail("the list is not an array");
        }
        return;
    case State::ListNull:
        key.push_back(c);
        if (key.size() == 4) {
            if (key != "null")
                return Fail("the list is not an array");
            state = State::MemberNext;
        }
        return;
    case State::ListEntry:
        if (c == '{') {
            piece.assign(1, c);
            depth = 1;
            inString = escape = false;
            state = State::EntryText;
        } else if (c == ']' && entries == 0) {
            // "[]" passes, but "]" after a comma does not, since entries is then above 0.
            state = State::MemberNext;
        } else if (!Space(c)) {
            Fail("a list entry is not an object");
        }
        return;
    case State::EntryText:
        if (Scan(c, piece)) {
            ++entries;
            // The reader gets a view of piece, which is cleared next, so it must copy what it
            // keeps.
            if (!onEntry(piece))
                Fail("list entry " + std::to_string(entries) + " was refused");
            piece.clear();
            state = State::ListNext;
        }
        return;
    case State::ListNext:
        if (c == ',')
            state = State::ListEntry;
        else if (c == ']')
            state = State::MemberNext;
        else if (!Space(c))
            Fail("a comma or the list's end is missing");
        // "[{...},]" is refused by ListEntry: a comma must lead to an entry.
        return;
    case State::MemberNext:
        if (c == ',')
            state = State::Key;
        else if (c == '}')
            state = State::End;
        else if (!Space(c))
            Fail("a comma or the object's end is missing");
        return;
    case State::End:
        if (!Space(c))
            Fail("text after the object");
        return;
    }
}

bool JsonListStream::Finish() {
    // The list itself is not required: an object without it passes with no entries.
    if (error.empty() && state != State::End)
        Fail("the text ends early");
    if (!error.empty())
        return false;
    // rest has been an open object since construction. Each successful call adds a brace, so call
    // Finish once.
    rest.push_back('}');
    return true;
}

} // namespace pixora
