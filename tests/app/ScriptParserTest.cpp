/*
 * Checks script parsing at three levels: one line split into words, a whole script turned into
 * numbered commands, and a single seconds argument. Each level is also given input it must reject.
 */
#include "engine/driver/ScriptParser.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

TEST(ScriptParserTest, SplitsWordsAndHonoursQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"click-text Sign in", {"click-text", "Sign", "in"}},
        {"  expect-text   \"Coins: 5\"  3 ", {"expect-text", "Coins: 5", "3"}},
        {"type @Password \"two  spaces\"", {"type", "@Password", "two  spaces"}},
        {R"(expect-text "say \"hi\" \\ back")", {"expect-text", R"(say "hi" \ back)"}},
        {"type @Name \"\"", {"type", "@Name", ""}},
        {"expect-text Zoë ✓", {"expect-text", "Zoë", "✓"}},
        {"\tdump\r", {"dump"}},
    };
    for (const Case& c : cases) {
        // A fresh string per case, so an error left by one line cannot fail the next.
        std::string error;
        EXPECT_EQ(ScriptParser::Tokenize(c.line, &error), c.words) << c.line;
        EXPECT_TRUE(error.empty()) << c.line;
    }
    std::string error;
    // The error discards the words already read: even the complete click-text is not returned.
    EXPECT_TRUE(ScriptParser::Tokenize("click-text \"Sign in", &error).empty());
    EXPECT_EQ(error, "unclosed quote");
}

TEST(ScriptParserTest, KeepsLineNumbersAndSkipsCommentsAndBlankLines) {
    // Skipped lines still count, from 1, so wait on the third line reports 3. The \r before a
    // newline must not end up in source.
    const auto result = ScriptParser::Parse("# a tour\n\nwait 1\n   # indented comment\nclick A/B\r\nquit");
    ASSERT_FALSE(result.error.has_value());
    ASSERT_EQ(result.commands.size(), 3u);
    EXPECT_EQ(result.commands[0].line, 3);
    EXPECT_EQ(result.commands[0].verb, "wait");
    EXPECT_EQ(result.commands[1].line, 5);
    EXPECT_EQ(result.commands[1].source, "click A/B");
    EXPECT_EQ(result.commands[1].Join(), "A/B");
    EXPECT_EQ(result.commands[2].line, 6);

    const auto broken = ScriptParser::Parse("wait 1\nexpect-text \"open\n");
    ASSERT_TRUE(broken.error.has_value());
    EXPECT_EQ(broken.errorLine, 2);
}

TEST(ScriptParserTest, SecondsAreFiniteAndNotNegative) {
    EXPECT_EQ(ScriptParser::ParseSeconds("2.5"), 2.5);
    EXPECT_EQ(ScriptParser::ParseSeconds("0"), 0.0);
    // "1s" fails because the whole text must be a number; 1e999 overflows a double, so it is
    // refused like inf.
    for (const char* bad : {"-1", "abc", "1s", "", "inf", "nan", "1e999"}) {
        EXPECT_FALSE(ScriptParser::ParseSeconds(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace pixora
