// Invitations over real HTTP: a friend by e-mail (answers the inviter's own
// record with the token it called with), a player by id, and the list.
#include "tests/server/ServerFixture.h"

#include "protocol/records/RecordJson.h"
#include "protocol/records/User.h"
#include "protocol/records/UserIdBody.h"

namespace pixora::server::test {
namespace {

using SocialApi = ServerFixture;

// The order matters: the address is invited twice while nobody owns it, and only then does a
// player with that address register, so the list can be seen going from not joined to joined.
TEST_F(SocialApi, InviteByEmailAnswersTheInvitersOwnRecord) {
    TestPlayer ann = Register("Ann");
    Answer invited = Post(PathOf(Endpoint::InviteFriend), R"({"email":"friend@example.com"})", ann.token);
    ASSERT_EQ(invited.status, 200) << invited.body;
    User user;
    // A failed read has to stop the test here, as the checks below would otherwise compare the
    // fields of an unfilled record.
    ASSERT_TRUE(RecordJson::Read(invited.body, user)) << invited.body;
    EXPECT_EQ(user.id, ann.id);
    EXPECT_EQ(user.token, ann.token) << "the client stores this token again";
    EXPECT_TRUE(user.rewards.has_value());

    Answer list = Get(PathOf(Endpoint::InvitedUsers), ann.token);
    ASSERT_EQ(list.status, 200);
    EXPECT_NE(list.body.find(R"("email":"friend@example.com")"), std::string::npos) << list.body;
    EXPECT_NE(list.body.find(R"("joined":false)"), std::string::npos) << list.body;
    Answer again = Post(PathOf(Endpoint::InviteFriend), R"({"email":"Friend@example.com"})", ann.token);
    EXPECT_EQ(again.status, 409) << "the same address again, in any case";
    EXPECT_EQ(Detail(again), "You already invited this address");

    Register("friend");
    list = Get(PathOf(Endpoint::InvitedUsers), ann.token);
    EXPECT_NE(list.body.find(R"("joined":true)"), std::string::npos) << list.body;
    // The inner search finds the first occurrence and the outer one starts one character after it,
    // so a result of npos means the address appears at most once.
    EXPECT_EQ(list.body.find("friend@example.com", list.body.find("friend@example.com") + 1),
              std::string::npos)
        << "one entry per address";
}

TEST_F(SocialApi, InviteByEmailRefusals) {
    TestPlayer ann = Register("Ann");
    Register("Bob");
    struct Case {
        std::string body;
        std::string token;
        int status;
    };
    // Ann has to be registered before this table is built, because its rows copy her token. The
    // last two rows tell a value of the wrong type from a missing key; both are answered as a bad
    // request.
    const Case cases[] = {
        {R"({"email":"friend@example.com"})", "", 401},
        {R"({"email":"not an address"})", ann.token, 400},
        {R"({"email":"ann@EXAMPLE.com"})", ann.token, 400}, // oneself, in any case
        {R"({"email":"Bob@example.com"})", ann.token, 409}, // already a player
        {R"({"email":7})", ann.token, 400},
        {R"({"nothing":1})", ann.token, 400},
    };
    for (const Case& c : cases) {
        Answer answer = Post(PathOf(Endpoint::InviteFriend), c.body, c.token);
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_FALSE(Detail(answer).empty()) << c.body;
    }
    // Ann's own address has the same domain, so this check also relies on the list leaving out the
    // caller's address.
    EXPECT_EQ(Get(PathOf(Endpoint::InvitedUsers), ann.token).body.find("example.com"), std::string::npos)
        << "no refused invitation was recorded";
}

TEST_F(SocialApi, ReferAPlayerById) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    // Kept in a variable because the same body is sent twice: the first call must succeed and the
    // second must be refused as a duplicate. For an id of 2 it reads {"user_id":2}.
    const std::string bobBody = R"({"user_id":)" + std::to_string(bob.id) + "}";
    Answer referred = Post(PathOf(Endpoint::FriendRefer), bobBody, ann.token);
    ASSERT_EQ(referred.status, 200) << referred.body;
    User answer;
    ASSERT_TRUE(RecordJson::Read(referred.body, answer)) << referred.body;
    EXPECT_EQ(answer.id, ann.id) << "the asking player's own record";
    // Unlike the invitation by e-mail, this answer carries no token, so a client must not replace
    // its stored token with the field from here.
    EXPECT_TRUE(answer.token.empty());
    // The raw body is searched because the parsed record holds Ann's fields and would not show
    // Bob's token if it stood elsewhere in the answer.
    EXPECT_EQ(referred.body.find(bob.token), std::string::npos);
    Answer list = Get(PathOf(Endpoint::InvitedUsers), ann.token);
    EXPECT_NE(list.body.find(R"("username":"Bob")"), std::string::npos) << list.body;
    Answer again = Post(PathOf(Endpoint::FriendRefer), bobBody, ann.token);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(Detail(again), "You already invited this player");

    EXPECT_EQ(Post(PathOf(Endpoint::FriendRefer), R"({"user_id":)" + std::to_string(ann.id) + "}", ann.token)
                  .status,
              400)
        << "not oneself";
    Answer unknown = Post(PathOf(Endpoint::FriendRefer), R"({"user_id":99999})", ann.token);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(Detail(unknown), "User Not Found");
    EXPECT_EQ(Get(PathOf(Endpoint::InvitedUsers)).status, 401);
}

// A player's e-mail address reaches only the players that player asked to be
// friends with (and the player itself).
TEST_F(SocialApi, ProfilesShowTheAddressOnlyToInvitedFriends) {
    TestPlayer ann = Register("Ann");
    TestPlayer bob = Register("Bob");
    // The viewer's token decides what is shown; the id in the body only picks the profile. The
    // lambda uses EXPECT checks because it returns a string, and the ASSERT macros of GoogleTest
    // work only in functions returning void.
    auto emailOf = [&](const TestPlayer& shown, const TestPlayer& viewer) {
        Answer answer = Post(PathOf(Endpoint::FetchUser), R"({"user_id":)" + std::to_string(shown.id) + "}",
                             viewer.token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        User user;
        EXPECT_TRUE(RecordJson::Read(answer.body, user)) << answer.body;
        return user.email;
    };
    EXPECT_EQ(emailOf(bob, ann), "");
    EXPECT_EQ(emailOf(ann, ann), "Ann@example.com");
    // The direction is the point here: Bob's token with Ann's id means that Bob asks Ann. That
    // opens Bob's address to Ann and leaves hers hidden from him, which the two checks below tell
    // apart.
    ASSERT_EQ(Post(PathOf(Endpoint::FriendRefer), R"({"user_id":)" + std::to_string(ann.id) + "}", bob.token)
                  .status,
              200);
    EXPECT_EQ(emailOf(bob, ann), "Bob@example.com") << "Bob asked Ann to be friends";
    EXPECT_EQ(emailOf(ann, bob), "") << "Ann asked nobody";
}

} // namespace
} // namespace pixora::server::test
