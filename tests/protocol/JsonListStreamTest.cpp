// Reading an answer with a long list as it arrives: whatever the pieces, the
// same entries and other members, and a broken structure is refused.
#include "protocol/records/JsonListStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pixora {
namespace {

// Holds what one run over a text gave. The rest stays empty when ok is false, because it is asked
// for only after a successful Finish.
struct Outcome {
    bool ok = false;
    std::vector<std::string> entries;
    std::string rest;
};

// Cuts the text into slices of pieceSize bytes, the last one shorter because substr stops at the
// end. The size must be above zero or the loop would not advance. An empty text feeds nothing, so
// Finish alone judges it.
Outcome Stream(const std::string& text, size_t pieceSize) {
    Outcome out;
    JsonListStream stream("pixels", [&out](std::string_view entry) {
        out.entries.emplace_back(entry);
        return true;
    });
    for (size_t at = 0; at < text.size(); at += pieceSize)
        stream.Feed(std::string_view(text).substr(at, pieceSize));
    out.ok = stream.Finish();
    if (out.ok)
        out.rest = stream.Rest();
    return out;
}

TEST(JsonListStream, EntriesAndMembersWhateverThePieces) {
    struct Case {
        std::string text;
        std::vector<std::string> entries;
        std::string rest;
    };
    // Whitespace between tokens is dropped from the rest, brackets and escaped quotes inside
    // strings do not end an entry, and a null list counts as one without entries.
    const std::vector<Case> cases = {
        {R"({"pixels":[]})", {}, "{}"},
        {R"({})", {}, "{}"},
        {R"( { "version" : "5:1" , "pixels" : [ {"x":1} , {"y":"}]{\"["} ] , "since":null } )",
         {R"({"x":1})", R"({"y":"}]{\"["})"},
         R"({"version":"5:1","since":null})"},
        {R"({"pixels":null,"n":-1.5e3,"t":true,"o":{"a":[1,{"b":"]"}]}})",
         {},
         R"({"n":-1.5e3,"t":true,"o":{"a":[1,{"b":"]"}]}})"},
        {R"({"pixels":[{"content":{"reward":{"name":"Lucky Coin"}}}]})",
         {R"({"content":{"reward":{"name":"Lucky Coin"}}})"},
         "{}"},
    };
    for (const Case& c : cases) {
        // One byte at a time puts a cut inside every token, escape and literal; three bytes moves
        // the cuts to other places.
        for (size_t piece : {c.text.size(), size_t{1}, size_t{3}}) {
            SCOPED_TRACE(c.text + " in pieces of " + std::to_string(piece));
            Outcome out = Stream(c.text, piece);
            ASSERT_TRUE(out.ok);
            EXPECT_EQ(out.entries, c.entries);
            EXPECT_EQ(out.rest, c.rest);
        }
    }
}

TEST(JsonListStream, BrokenStructureIsRefusedInAnyPieces) {
    const std::vector<std::string> broken = {
        "",
        "[]",
        R"({"pixels":[{"x":1},]})",
        R"({"pixels":[{"x":1}{"x":2}]})",
        R"({"pixels":[1]})",
        R"({"pixels":{"x":1}})",
        R"({"pixels":[{"x":1}])",
        R"({"pixels":[],})",
        R"({"pixels":[]} x)",
        R"({"pixels":[],"pixels":[]})",
        R"({"a" 1})",
        R"({"a":})",
        R"({"a":1 "b":2})",
        R"({"pixels":nul})",
        R"({"pixels":[{"x":"1}]})",
    };
    for (const std::string& text : broken) {
        // The empty text has size 0, so max lifts the piece to 1 and keeps the step positive.
        for (size_t piece : {std::max<size_t>(text.size(), 1), size_t{1}}) {
            SCOPED_TRACE(text + " in pieces of " + std::to_string(piece));
            EXPECT_FALSE(Stream(text, piece).ok);
        }
    }
    // An entry above the limit ends the reading without holding it.
    JsonListStream small(
        "pixels", [](std::string_view) { return true; }, 64);
    // The entry is 6 + 100 + 2 = 108 bytes long, well over the 64 allowed.
    small.Feed(R"({"pixels":[{"x":")" + std::string(100, 'a') + R"("}]})");
    EXPECT_FALSE(small.Finish());
    EXPECT_NE(small.Error().find("above 64 bytes"), std::string::npos);
}

} // namespace
} // namespace pixora
