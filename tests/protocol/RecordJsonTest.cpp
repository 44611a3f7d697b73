/*
 * Checks how records become JSON text and how such text is read back. The write tests compare
 * exact text, including escapes, odd numbers and cut prefixes. The read tests feed hand-written
 * JSON and look at the fields, or at the error with its path when the text is refused. ReadInto
 * works on the caller's own string, so its tests also compare that string with a copy after the
 * call, whether the read succeeded or failed.
 */
#include "protocol/records/RecordJson.h"
#include "protocol/records/FlagText.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MapsListBody.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/User.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Fields left at their defaults are written too: a zero, an empty string and an empty list each
// keep their key, and an optional record that is not set becomes null.
TEST(RecordJsonWrite, EveryFieldInTableOrderWithExactKeys) {
    SyncDataBody body;
    body.map_id = 7;
    EXPECT_EQ(RecordJson::Write(body), R"({"map_id":7,"map_x":0,"map_y":0})");

    User user;
    user.id = -3;
    user.username = "a\"b\\c\n\x01";
    EXPECT_EQ(RecordJson::Write(user),
              R"({"id":-3,"dev":false,"token":"","name":"","username":"a\"b\\c\n\u0001","email":"",)"
              R"("created_date":"","last_login":"","last_online":"","last_mined":"","rewards":null,)"
              R"("state":"","loc_map_id":0,"loc_pos":[]})");
}

TEST(RecordJsonWrite, NumbersAndTextStayValidJson) {
    MinePixelData pixel;
    // The fraction .125 is one eighth, which a double holds exactly, so the expected digits are
    // exact as well.
    pixel.finish = 1700000000.125;
    EXPECT_NE(RecordJson::Write(pixel).find(R"("finish":1700000000.125,)"), std::string::npos);
    // JSON has no form for NaN, so null stands in its place and the text stays parseable.
    pixel.finish = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(RecordJson::Write(pixel).find(R"("finish":null,)"), std::string::npos);

    // A broken UTF-8 byte is replaced, so the body is still JSON that reads.
    MapsListBody body;
    // The byte FF can't occur in UTF-8. It becomes U+FFFD, whose three bytes are EF BF BD, while
    // the letters before it stay.
    body.status = "ok\xFF";
    std::string text = RecordJson::Write(body);
    EXPECT_EQ(text, "{\"status\":\"ok\xEF\xBF\xBD\"}");
    EXPECT_TRUE(RecordJson::Read(text, body));
}

TEST(RecordJsonWrite, IndentedFormForLogs) {
    UserRewards rewards;
    rewards.jam = 2;
    SyncData sync;
    // The nested record shows the step of four spaces per level: its key stands at four, its
    // fields at eight. An empty list stays on one line as [].
    sync.user_rewards = rewards;
    std::string text = RecordJson::Write(sync, RecordJson::Style::Indented);
    EXPECT_NE(text.find("\n    \"user_rewards\": {\n        \"jam\": 2,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"users_on_current_map\": [],"), std::string::npos) << text;
}

// Log lines keep the first bytes of a big answer; the prefix is the full
// text's own, and a record that fits comes out whole.
TEST(RecordJsonWrite, PrefixIsTheStartOfTheFullTextAndOnlyThat) {
    SyncData sync;
    // The string and the 3000 default entries make the full text far longer than the largest limit
    // of 16384 bytes, so each prefix has to be cut.
    sync.map_data = std::string(2'000'000, '1');
    sync.users_on_current_map.resize(3000);
    const std::string full = RecordJson::Write(sync, RecordJson::Style::Indented);
    for (size_t bytes : {size_t{10}, size_t{100}, size_t{16 * 1024}}) {
        const std::string prefix = RecordJson::WritePrefix(sync, RecordJson::Style::Indented, bytes);
        // The mark is added after the kept bytes and not counted in the limit: a limit of 10 gives
        // 10 bytes of text and 9 of mark.
        EXPECT_EQ(prefix, full.substr(0, bytes) + "... (cut)") << bytes;
    }
    SyncData small;
    // The default record fits in the limit, so no mark is added and the text equals that of Write.
    EXPECT_EQ(RecordJson::WritePrefix(small, RecordJson::Style::Compact, 16 * 1024),
              RecordJson::Write(small));
}

TEST(RecordJsonRead, ExtraKeysIgnoredMissingKeysZero) {
    User user;
    // Unknown keys appear at three depths: at the top with a nested value, inside rewards, and as
    // z in a list entry. None of them may disturb the known fields beside them.
    ASSERT_TRUE(RecordJson::Read(
        R"({"extra":{"deep":[1,{"x":null}]},"id":5,"rewards":{"coin_aur":9,"more":"x"},"loc_pos":[{"x":1,"z":2}]})",
        user));
    EXPECT_EQ(user.id, 5);
    ASSERT_TRUE(user.rewards.has_value());
    EXPECT_EQ(user.rewards->coin_aur, 9);
    EXPECT_EQ(user.rewards->jam, 0);
    ASSERT_EQ(user.loc_pos.size(), 1u);
    EXPECT_EQ(user.loc_pos[0].x, 1);
    EXPECT_EQ(user.loc_pos[0].y, 0);
    EXPECT_EQ(user.token, "");
    EXPECT_FALSE(user.dev);

    SyncData sync;
    // An empty object is a valid record. The optional rewards stay unset, and a flag whose text is
    // empty does not count as yes.
    ASSERT_TRUE(RecordJson::Read("{}", sync));
    EXPECT_FALSE(sync.user_rewards.has_value());
    EXPECT_FALSE(FlagText::IsYes(sync.mining_pixel_on_current_map));
}

TEST(RecordJsonRead, StringFlagsKeepTheirExactText) {
    MapDataJSON map;
    // A flag is kept as text, so its case survives the read. Only the exact lower-case word counts
    // as yes here; "True" is neither yes nor no.
    ASSERT_TRUE(RecordJson::Read(R"({"status":"True"})", map));
    EXPECT_EQ(map.status, "True");
    EXPECT_FALSE(FlagText::IsYes(map.status));
    EXPECT_FALSE(FlagText::IsNo(map.status));
    ASSERT_TRUE(RecordJson::Read(R"({"status":"true"})", map));
    EXPECT_TRUE(FlagText::IsYes(map.status));
}

TEST(RecordJsonRead, KeysMatchExactlyAfterUnescaping) {
    User user;
    ASSERT_TRUE(RecordJson::Read(R"({"ID":1,"Id":2,"id ":3,"user\u006eame":"ann"})", user));
    EXPECT_EQ(user.id, 0);
    EXPECT_EQ(user.username, "ann");
}

TEST(RecordJsonRead, NullMeansAbsentWhereAFieldCanBeAbsent) {
    User user;
    // Null is accepted for the string, the optional record and the list. For an integer it is an
    // error, as the table of wrong types below shows.
    ASSERT_TRUE(RecordJson::Read(R"({"token":null,"rewards":null,"loc_pos":null,"id":4})", user));
    EXPECT_EQ(user.id, 4);
    EXPECT_FALSE(user.rewards.has_value());
    EXPECT_TRUE(user.loc_pos.empty());
}

TEST(RecordJsonRead, NumberEdges) {
    MinePixelData pixel;
    // Both ends of the 32-bit range must be read without loss. The finish value has no fraction or
    // exponent, yet a double field takes it.
    ASSERT_TRUE(RecordJson::Read(R"({"x":2147483647,"y":-2147483648,"finish":1700000000})", pixel));
    EXPECT_EQ(pixel.x, 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the literal with a
    // minus in front would have a wider type.
    EXPECT_EQ(pixel.y, -2147483647 - 1);
    EXPECT_EQ(pixel.finish, 1700000000.0);
    // The exponent form is fine for a double, although an integer field refuses it even when the
    // value is whole, as with 1e2 below.
    ASSERT_TRUE(RecordJson::Read(R"({"finish":1.7e9,"mining":true})", pixel));
    EXPECT_EQ(pixel.finish, 1.7e9);
    EXPECT_TRUE(pixel.mining);
}

// Each text must fail the read, leave the target as it was, and say where.
TEST(RecordJsonRead, WrongTypesAndBrokenTextFail) {
    struct Case {
        const char* text;
        const char* where; // fragment of the error message
    };
    // The first group is valid JSON with a value of the wrong type or range, so the message names
    // the field's path. The later group is broken text or has the wrong outermost value, and there
    // the message names the record type or says that it is not one object.
    const Case cases[] = {
        {R"({"id":"3"})", "at id: expected a 32-bit integer"},
        {R"({"id":3.0})", "at id:"},
        {R"({"id":1e2})", "at id:"},
        {R"({"id":2147483648})", "at id: integer out of 32-bit range"},
        {R"({"id":-2147483649})", "at id:"},
        {R"({"id":18446744073709551615})", "at id:"},
        {R"({"id":null})", "at id:"},
        {R"({"dev":"true"})", "at dev: expected true or false"},
        {R"({"dev":1})", "at dev:"},
        {R"({"username":5})", "at username: expected a string"},
        {R"({"rewards":[]})", "at rewards: expected an object"},
        {R"({"rewards":{"jam":true}})", "at rewards.jam:"},
        {R"({"loc_pos":{}})", "at loc_pos: expected an array"},
        {R"({"loc_pos":[{"x":1},2]})", "at loc_pos[1]: expected an object"},
        {R"({"loc_pos":[null]})", "at loc_pos[0]:"},
        {R"({"loc_pos":[{"y":"1"}]})", "at loc_pos[0].y:"},
        {"", "Invalid User JSON: "},
        {"not json", "Invalid User JSON: "},
        {"[1,2]", "not one JSON object"},
        {"\"text\"", "not one JSON object"},
        {R"({"id":1} {})", "Invalid User JSON: "},
        {R"({"id":1,})", "Invalid User JSON: "},
        {R"({"extra":tru,"id":1})", "Invalid User JSON: "},
        {R"({"extra":"\x"})", "Invalid User JSON: "},
        {"{\"username\":\"\xFF\"}", "Invalid User JSON: "},
        {R"({"id":1)", "Invalid User JSON: "},
    };
    for (const auto& c : cases) {
        User user;
        // The value 77 shows whether a failed read touched the target. In the text with id 1 and a
        // trailing comma, id itself is readable, but it must not reach the record.
        user.id = 77;
        std::string error;
        EXPECT_FALSE(RecordJson::Read(c.text, user, &error)) << c.text;
        EXPECT_EQ(user.id, 77) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        // Read where it lies, as an answer's body is: the same outcome, and
        // the body stays as it was, with or without room behind it.
        for (size_t room : {size_t{0}, size_t{4096}}) {
            std::string body(c.text);
            body.shrink_to_fit();
            // The request to shrink comes first so that reserve, and not spare capacity from the
            // copy, decides the room. Shrinking is not binding and reserve sets a minimum, so the
            // real room may be larger.
            body.reserve(body.size() + room);
            User lent;
            std::string lentError;
            EXPECT_FALSE(RecordJson::ReadInto(body, lent, &lentError)) << c.text;
            EXPECT_EQ(lentError, error);
            EXPECT_EQ(body, c.text);
        }
    }
}

TEST(RecordJsonRead, ABodyReadWhereItLiesGivesTheRecordAndStaysAsItWas) {
    SyncData sync;
    sync.map_data = "1|0|2|1";
    sync.users_online = "4";
    sync.users_on_current_map.push_back(UsersOnMap{9, 3, {{1, 2}, {-1, -1}}});
    // A rewards record that is present but holds only defaults must come back as present, which
    // differs from an unset one.
    sync.user_rewards = UserRewards{};
    const std::string text = RecordJson::Write(sync);
    // Tries no extra room, a single byte, and the full parserPadding behind the text. The outcome
    // must not depend on which of them the caller's string has.
    for (size_t room : {size_t{0}, size_t{1}, size_t{RecordJson::parserPadding}}) {
        std::string body = text;
        body.shrink_to_fit();
        body.reserve(body.size() + room);
        SyncData read;
        ASSERT_TRUE(RecordJson::ReadInto(body, read)) << room;
        EXPECT_EQ(read, sync) << room;
        EXPECT_EQ(body, text) << room;
    }
}

TEST(RecordJsonRead, DeepFailureNamesThePath) {
    MinedPixelsOnMap mined;
    std::string error;
    EXPECT_FALSE(RecordJson::Read(
        R"({"pixels":[{"x":1},{"content":{"reward":{"name":"Jam","cap":"high"}}}]})", mined, &error));
    // The whole message is compared, not a fragment. Indexes in the path count from zero, so the
    // second entry is pixels[1], and the valid entry before it does not matter.
    EXPECT_EQ(error,
              "Invalid MinedPixelsOnMap JSON at pixels[1].content.reward.cap: expected a 32-bit integer");
}

} // namespace
} // namespace pixora

namespace pixora {
namespace {

// A lent answer with a big map string reads as the whole text reads, and is
// as it was afterwards: the string lifted out before the parse, or, when the
// key stands elsewhere or the value is no plain map string, read in place.
TEST(RecordJsonRead, BigMapStringOfALentTextReadsAsTheWholeText) {
    // The first cell is -1 and the other 199,999 are 1 with a bar in front, which makes 400,000
    // characters.
    const std::string cells = [] {
        std::string s;
        for (int i = 0; i < 200'000; ++i)
            s += i ? "|1" : "-1";
        return s;
    }();
    SyncData sync;
    sync.map_data = cells;
    sync.users_online = "12";
    sync.users_on_current_map.push_back(UsersOnMap{9, 3, {{1, 2}}});
    const std::string plain = RecordJson::Write(sync);
    // The key first inside an ignored object, then the record's own.
    std::string decoy = plain;
    // Position 1 is just after the opening brace, so the false key comes before the real one. Its
    // value ends in an additional |0, so taking the wrong string would show in the comparison with
    // cells.
    decoy.insert(1, "\"extra\":{\"map_data\":\"" + cells + "|0\"},");
    std::string escaped = plain;
    escaped.replace(escaped.find("|1|1"), 4, "|\\u0031|1");
    std::string broken = plain;
    // Removes the quote that closes the value just before map_rewards, so that string runs on into
    // the next key and the text can't be parsed.
    broken.erase(broken.find("\",\"map_rewards\""), 1);
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    for (const Case& c : {Case{"plain", plain, true}, Case{"decoy", decoy, true},
                          Case{"escaped", escaped, true}, Case{"broken", broken, false}}) {
        SCOPED_TRACE(c.name);
        std::string lent = c.text;
        SyncData read, whole;
        EXPECT_EQ(RecordJson::ReadInto(lent, read), c.reads);
        // Compared before the failing case is skipped, because a refused text has to be left
        // unchanged too.
        EXPECT_EQ(lent, c.text);
        if (!c.reads)
            continue;
        ASSERT_TRUE(RecordJson::Read(std::string_view(c.text), whole));
        EXPECT_EQ(read, whole);
        EXPECT_EQ(read.map_data, cells);
    }
}

} // namespace
} // namespace pixora
