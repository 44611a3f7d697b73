// The invitation screen of the game scene, opened from the profile panel,
// against a scripted server: the e-mail check, the invitation, the greeting
// and the scene that follows, and which answers may replace the stored token.
#include "tests/account/AccountScreensWorld.h"

#include "account/InviteFriendManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "protocol/records/User.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

const std::string screen(AccountScreensWorld::invite);
const std::string card = screen + "/Card";

class InviteFriendScreenTest : public testing::Test {
protected:
    void SetUp() override {
        w.StartGame();
        w.OpenFromMenu("InviteFriendEntry");
        ASSERT_TRUE(w.Shown(screen));
        button = w.ButtonAt(card + "/InviteButton");
        ASSERT_TRUE(button);
    }
    std::string StoredToken() { return w.World().EncryptedPrefs().GetString("UserTokenData"); }
    // The answer is scripted before the click so that it is waiting when the request arrives. The
    // address is a valid one, since the click needs an enabled button, and the two frames let the
    // request and its answer run through.
    void Invite(ScriptedServer::Answer answer) {
        w.Server().Script("/refer_user", {std::move(answer)});
        w.Type(card + "/Email", "friend@example.com");
        ASSERT_TRUE(w.World().Click(card + "/InviteButton"));
        w.Frames(2);
    }

    AccountScreensWorld w;
    Button* button = nullptr;
};

TEST_F(InviteFriendScreenTest, EmailCheckShowsTheMarkAndColoursTheButton) {
    // The manager sits on the screen object itself, and its public colours are what the caption is
    // compared with.
    InviteFriendManager* manager = w.World().Find(screen)->GetComponent<InviteFriendManager>();
    ASSERT_TRUE(manager);
    Text* caption = w.World().Find(card + "/InviteButton/Label")->GetComponent<Text>();
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(caption->color, manager->inactiveTextColor);
    w.Type(card + "/Email", "friend@example.com");
    EXPECT_TRUE(button->Interactable());
    EXPECT_EQ(caption->color, manager->activeTextColor);
    EXPECT_TRUE(w.Shown(card + "/EmailCheck"));
    // A notice shows from the frame after it is raised, so without this step the check below could
    // pass too early.
    w.Frames(1);
    EXPECT_EQ(w.Notice(), "") << "unlike registration, no \"Valid Email!\"";
    // Nothing follows "example" here, so the address lacks the dotted ending the rule wants, and
    // the mark, button and caption all fall back.
    w.Type(card + "/Email", "friend@example");
    EXPECT_FALSE(button->Interactable());
    EXPECT_FALSE(w.Shown(card + "/EmailCheck"));
    EXPECT_EQ(caption->color, manager->inactiveTextColor);
}

TEST_F(InviteFriendScreenTest, InvitationGreetsThenReloadsTheGameSceneWithTheOwnNewToken) {
    Invite(ScriptedServer::Json(200, AccountScreensWorld::UserJson(7, "alice", "active", 0, 0, "tok-2")));
    auto sent = w.Server().Requests();
    auto it = std::find_if(sent.begin(), sent.end(), [](auto& r) { return r.target == "/refer_user"; });
    ASSERT_NE(it, sent.end());
    EXPECT_EQ(it->body, R"({"email":"friend@example.com"})");
    // The name in the greeting comes from the answer, not from the stored sign-in.
    EXPECT_EQ(w.Notice(), "Welcome alice!");
    EXPECT_EQ(w.FieldAt(card + "/Email")->GetText(), "") << "the field is cleared";
    EXPECT_EQ(StoredToken(), "tok-2");
    EXPECT_EQ(w.World().EncryptedPrefs().GetInt("UserJoined"), 1);
    EXPECT_FALSE(w.Log().Contains("tok-2"));

    // Starting the game has already validated once, so the reload is measured against this count
    // instead of a fixed number.
    size_t validations = w.Server().Count("/validate");
    // Stepping 1.4 s and then 0.2 s brackets the delay: the greeting is still up at the first
    // stop, and the scene change is due by the second.
    w.Step(1.4);
    EXPECT_EQ(w.Server().Count("/validate"), validations);
    w.Step(0.2);
    // The game scene loads again and validates with the stored token.
    w.Frames(3);
    EXPECT_EQ(w.ActiveScene(), "GameScene");
    EXPECT_EQ(w.Server().Count("/validate"), validations + 1);
    // The earlier list is a snapshot from before the reload, so it is fetched again, and the
    // search runs backwards to find the newest validation instead of the one that used "tok-1".
    sent = w.Server().Requests();
    auto last = std::find_if(sent.rbegin(), sent.rend(), [](auto& r) { return r.target == "/validate"; });
    ASSERT_NE(last, sent.rend());
    EXPECT_EQ(last->headers["authorization"], "Bearer tok-2");
}

// An invitation answer can never sign the player in as someone else, nor out
// with an empty token.
TEST_F(InviteFriendScreenTest, OnlyTheOwnRecordWithATokenReplacesTheStoredToken) {
    struct Case {
        int answerId;
        std::string token;
        int signedInId;
        bool takes;
    };
    // In the last row the two ids are equal and the token is not empty, yet it is refused:
    // comparing ids is not enough, the signed-in id must also be other than 0.
    const Case cases[] = {
        {7, "tok-2", 7, true},
        {8, "tok-of-8", 7, false}, // another player's record
        {7, "", 7, false},         // no token
        {0, "tok-2", 0, false},    // nobody is signed in
    };
    for (const Case& c : cases) {
        User answer;
        answer.id = c.answerId;
        answer.token = c.token;
        EXPECT_EQ(InviteFriendManager::TakesToken(answer, c.signedInId), c.takes)
            << c.answerId << " " << c.token;
    }

    // The same rule through the whole screen: record 8 answers player 7, so "tok-1" stays stored,
    // although the greeting still uses the name in the answer.
    Invite(
        ScriptedServer::Json(200, AccountScreensWorld::UserJson(8, "mallory", "active", 0, 0, "tok-of-8")));
    EXPECT_EQ(StoredToken(), "tok-1");
    EXPECT_EQ(w.Notice(), "Welcome mallory!");
}

TEST_F(InviteFriendScreenTest, RefusalShowsTheDetailAndEnablesTheButtonAgain) {
    Invite(ScriptedServer::Json(409, R"({"detail":"You already invited this address"})"));
    EXPECT_EQ(w.Notice(), "You already invited this address!");
    EXPECT_TRUE(
        w.Log().Contains("Error Response: {\"detail\":\"You already invited this address\"} Message > "));
    EXPECT_TRUE(button->Interactable());
    EXPECT_EQ(StoredToken(), "tok-1");
    // The address stays after a refusal, unlike after a success, so the player can press again
    // without typing it anew.
    EXPECT_EQ(w.FieldAt(card + "/Email")->GetText(), "friend@example.com");
    // By now the notice has run out, and a scene change like the one after a success would have
    // happened as well.
    w.Step(4.1);
    EXPECT_EQ(w.Notice(), "");
    EXPECT_EQ(w.ActiveScene(), "GameScene");
}

} // namespace
} // namespace pixora
