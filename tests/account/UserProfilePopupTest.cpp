// Another player's profile in the game scene against a scripted server: the
// fetch, the texts, the state indicators, the friend request and the mail.
#include "tests/account/AccountScreensWorld.h"

#include "account/UserProfilePopup.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

const std::string popup(AccountScreensWorld::profile);
// Built from popup, which therefore has to stay above it: namespace-scope objects of one file are
// initialized in the order of their definitions.
const std::string card = popup + "/Card";

// GoogleTest builds a new fixture for each test, so a button left disabled or a profile left on
// screen in one test does not reach the next.
class UserProfilePopupTest : public testing::Test {
protected:
    void SetUp() override {
        // The game has to start first: the popup and the button are looked up in the running
        // scene. A failed assertion here keeps the test body from running with null pointers.
        w.StartGame();
        profile = UserProfilePopup::Existing();
        ASSERT_TRUE(profile);
        invite = w.ButtonAt(card + "/InviteFriendButton");
        ASSERT_TRUE(invite);
    }
    // Plays one whole fetch: scripts the answer, starts the request and steps the frames in which
    // the answer is handled. It expects nothing of the outcome, so it serves refused fetches as
    // well.
    void Fetch(int id, ScriptedServer::Answer answer) {
        w.Server().Script("/fetch_user", {std::move(answer)});
        profile->UserFetchData(id);
        // Checked before a frame has run, so the loading screen has to appear within UserFetchData
        // itself, not when the answer comes.
        EXPECT_TRUE(w.Shown("GameScene/UI/PersistentLoading"));
        w.Frames(2);
        EXPECT_FALSE(w.Shown("GameScene/UI/PersistentLoading"));
    }

    AccountScreensWorld w;
    // Both pointers are borrowed from the scene that w runs and are not deleted here.
    UserProfilePopup* profile = nullptr;
    Button* invite = nullptr;
};

// One popup takes all five answers in turn, so each row after the first also checks that the
// values of the row before are replaced. From the "idle" row to the "active" one, for example, the
// two indicators have to swap and the coins go from 0 to 1234567, written without separators.
TEST_F(UserProfilePopupTest, ShowsNameCoinsAndState) {
    struct Case {
        std::string state;
        int aur, lucky;
        bool active;
        std::string aurText, luckyText;
    };
    const Case cases[] = {
        {"idle", 0, 0, false, "0", "0"},  {"active", 1234567, 5, true, "1234567", "5"},
        {"", 12, 0, true, "12", "0"},     // any state but "idle" is active
        {"Idle", 3, 40, true, "3", "40"}, // exactly "idle" only
        {"mining", 0, 9, true, "0", "9"},
    };
    for (const Case& c : cases) {
        Fetch(9, ScriptedServer::Json(200, AccountScreensWorld::UserJson(9, "Bob", c.state, c.aur, c.lucky)));
        ASSERT_TRUE(w.Shown(popup)) << c.state;
        EXPECT_EQ(w.TextAt(card + "/UserName"), "Bob");
        EXPECT_EQ(w.TextAt(card + "/AurCoins/Value"), c.aurText) << c.state;
        EXPECT_EQ(w.TextAt(card + "/LuckyCoins/Value"), c.luckyText) << c.state;
        EXPECT_EQ(w.Shown(card + "/ActiveState"), c.active) << c.state;
        EXPECT_EQ(w.Shown(card + "/InactiveState"), !c.active) << c.state;
    }
    EXPECT_TRUE(w.Log().Contains("Succesful User Fetched: Bob {\n"));
    // One request for each of the five rows, though all ask for the same player: a repeated id is
    // fetched again, not answered from the profile already held.
    auto sent = w.Server().Requests();
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(),
                      [](auto& r) { return r.target == "/fetch_user" && r.body == R"({"user_id":9})"; }),
        5);
}

TEST_F(UserProfilePopupTest, AFailedFetchKeepsTheProfileShownBefore) {
    Fetch(9, ScriptedServer::Json(200, AccountScreensWorld::UserJson(9, "Bob", "idle", 4, 2)));
    // The notice is the server's detail with an exclamation mark added: "User Not Found" becomes
    // "User Not Found!".
    Fetch(99, ScriptedServer::Json(404, R"({"detail":"User Not Found"})"));
    EXPECT_EQ(w.Notice(), "User Not Found!");
    EXPECT_TRUE(w.Log().Contains("Error Response: {\"detail\":\"User Not Found\"} Message > "));
    // An answer without coin counts is refused whole.
    Fetch(10, ScriptedServer::Json(200, R"({"id":10,"username":"Eve","state":"active"})"));
    // After two failed fetches, for 99 and for 10, the texts and the indicator are still those of
    // the first answer. Eve's name and state were in the last answer, so seeing Bob shows that no
    // part of it was applied.
    EXPECT_EQ(w.TextAt(card + "/UserName"), "Bob");
    EXPECT_EQ(w.TextAt(card + "/AurCoins/Value"), "4");
    EXPECT_TRUE(w.Shown(card + "/InactiveState"));
    // The stored record has to stay in step with the texts, so its id is neither 99 nor 10.
    EXPECT_EQ(profile->userData.id, 9);
}

TEST_F(UserProfilePopupTest, FriendRequestDisablesTheButtonForLaterProfilesAndARefusalEnablesIt) {
    Fetch(9, ScriptedServer::Json(200, AccountScreensWorld::UserJson(9, "Bob")));
    // The answers are used up in order: the first invitation is refused with 409, the second
    // accepted.
    w.Server().Script("/refer_user",
                      {ScriptedServer::Json(409, R"({"detail":"You already invited this player"})"),
                       ScriptedServer::Json(200, AccountScreensWorld::UserJson(7, "alice"))});
    // Called directly, while the second try below goes through a click, which also shows that the
    // refusal made the button usable again.
    profile->InviteUserAsFriend();
    EXPECT_FALSE(invite->Interactable()) << "while the request runs";
    w.Frames(2);
    EXPECT_EQ(w.Notice(), "You already invited this player!");
    EXPECT_TRUE(invite->Interactable());

    ASSERT_TRUE(w.World().Click(card + "/InviteFriendButton"));
    w.Frames(2);
    // The log names Bob, the invited player whose profile is open, although the accepted answer
    // carries the record of alice.
    EXPECT_TRUE(w.Log().Contains("Succesful Reffered: Bob {\n"));
    EXPECT_FALSE(invite->Interactable());
    auto sent = w.Server().Requests();
    // Two requests for two tries, both with Bob's id: the refused one is not repeated on its own.
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(),
                      [](auto& r) { return r.target == "/refer_user" && r.body == R"({"user_id":9})"; }),
        2);

    // Loading another player's profile fills in the new name but must not switch the button back
    // on.
    Fetch(11, ScriptedServer::Json(200, AccountScreensWorld::UserJson(11, "Carol")));
    EXPECT_EQ(w.TextAt(card + "/UserName"), "Carol");
    EXPECT_FALSE(invite->Interactable()) << "the button stays off for the rest of the scene";
}

TEST_F(UserProfilePopupTest, MailToThePlayerIsEscapedWhole) {
    struct Case {
        std::string name, email, url;
    };
    const std::string subject = "?subject=Email%20from%20a%20Pixora%20User&body=Hello%20";
    // In the second row ?, =, & and + turn into %3F, %3D, %26 and %2B, while the @ stays readable.
    // In the third, the ü is two bytes in UTF-8 and each is escaped by itself, giving %C3%BC.
    const Case cases[] = {
        {"Bob", "bob@example.com",
         "mailto:bob@example.com" + subject + "BobWrite%20your%20message%20here..."},
        // Signs of the address cannot add fields of their own to the mail.
        {"Eve Q", "e?cc=x&y+z@example.com",
         "mailto:e%3Fcc%3Dx%26y%2Bz@example.com" + subject + "Eve%20QWrite%20your%20message%20here..."},
        {"J\xC3\xBCrgen", "j@example.com",
         "mailto:j@example.com" + subject + "J%C3%BCrgenWrite%20your%20message%20here..."},
    };
    for (const Case& c : cases) {
        Fetch(9, ScriptedServer::Json(200,
                                      AccountScreensWorld::UserJson(9, c.name, "active", 0, 0, "", c.email)));
        // Forgets the link of the row before, so the count of one below belongs to this click
        // alone.
        w.World().App().ClearOpenedUrls();
        ASSERT_TRUE(w.World().Click(card + "/ContactButton"));
        // Has to be an assertion that stops the test: the next line reads element 0, which an
        // empty list does not have.
        ASSERT_EQ(w.World().App().OpenedUrls().size(), 1u) << c.email;
        EXPECT_EQ(w.World().App().OpenedUrls()[0], c.url);
    }
    // A space becomes %20 and not a plus sign, and a real plus is escaped, so the two cannot be
    // confused.
    EXPECT_EQ(UserProfilePopup::MyEscapeURL("a+b c"), "a%2Bb%20c");

    // Without an address (the server shares it with friends only) no mail opens.
    Fetch(9, ScriptedServer::Json(200, AccountScreensWorld::UserJson(9, "Bob")));
    // The last row of the table left its link in the list, which would fail the check for an empty
    // one.
    w.World().App().ClearOpenedUrls();
    ASSERT_TRUE(w.World().Click(card + "/ContactButton"));
    w.Frames(1);
    EXPECT_TRUE(w.World().App().OpenedUrls().empty());
    EXPECT_EQ(w.Notice(), "This player shares the e-mail address with friends only");
}

} // namespace
} // namespace pixora
