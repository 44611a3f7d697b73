// The password-change screen of the game scene, opened from the profile
// panel, against a scripted server.
#include "tests/account/AccountScreensWorld.h"

#include "account/ChangePasswordManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// The path it copies is a constexpr constant, so it is ready before this string is built at
// start-up; card must stay below, as it is built from screen.
const std::string screen(AccountScreensWorld::password);
const std::string card = screen + "/Card";

class ChangePasswordScreenTest : public testing::Test {
protected:
    void SetUp() override {
        w.StartGame();
        w.OpenFromMenu("ChangePasswordEntry");
        ASSERT_TRUE(w.Shown(screen));
        EXPECT_FALSE(w.Shown(AccountScreensWorld::menu)) << "the game menu closes behind it";
        button = w.ButtonAt(card + "/ConfirmButton");
        ASSERT_TRUE(button);
    }
    // Typing goes through the field's SetText, so the screen's checks run as they do for a player,
    // and the confirmation is the last one to run.
    void Fill(const std::string& name, const std::string& current, const std::string& fresh,
              const std::string& confirm) {
        w.Type(card + "/UserName", name);
        w.Type(card + "/Password", current);
        w.Type(card + "/NewPassword", fresh);
        w.Type(card + "/NewPassConfirm", confirm);
    }

    AccountScreensWorld w;
    // Points into the scene that w holds and is not owned here.
    Button* button = nullptr;
};

TEST_F(ChangePasswordScreenTest, FieldChecksCountUtf16UnitsAndGateTheButton) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // two units
    const std::string u = "\xC3\xBC";             // one unit, two bytes
    struct Case {
        std::string name, current, fresh, confirm;
        bool enabled;
    };
    // The rows sit on both sides of the limits: three units for the name, eight for each password.
    // Four emoji are 16 bytes but 8 units, so they pass; seven "ü" are 14 bytes but 7 units, so
    // they do not.
    const Case cases[] = {
        {"ann", "password", "12345678", "12345678", true},
        {"an", "password", "12345678", "12345678", false},
        {u + u, "password", "12345678", "12345678", false}, // four bytes, two units
        {emoji + "a", "password", "12345678", "12345678", true},
        {"ann", "passwor", "12345678", "12345678", false},
        {"ann", "password", "12345678", "1234567", false}, // confirmation one unit short
        {"ann", "password", "1234567", "12345678", false},
        {"ann", "password", emoji + emoji + emoji + emoji, "12345678", true},
        {"ann", "password", u + u + u + u + u + u + u, "12345678", false},
        // The client does not compare them: the server does.
        {"ann", "password", "12345678", "87654321", true},
        {"", "", "", "", false},
    };
    // All rows share one screen. Fill replaces all four texts, so the state a row leaves behind
    // does not reach the next one's result.
    for (const Case& c : cases) {
        Fill(c.name, c.current, c.fresh, c.confirm);
        EXPECT_EQ(button->Interactable(), c.enabled)
            << c.name << " " << c.current << " " << c.fresh << " " << c.confirm;
    }
    ChangePasswordManager* manager = ChangePasswordManager::Existing();
    ASSERT_TRUE(manager);
    auto* face = w.World().Find(card + "/NewPassConfirm")->GetComponent<Image>();
    // The last row left the other fields empty, so the button stays out of this: the face follows
    // its own field, 5 units refused and 11 accepted.
    w.Type(card + "/NewPassConfirm", "short");
    EXPECT_EQ(face->color, manager->inactiveColor);
    w.Type(card + "/NewPassConfirm", "long enough");
    EXPECT_EQ(face->color, Color::White());
}

TEST_F(ChangePasswordScreenTest, SuccessSaysSoAndHidesTheScreenOnTheNextFrame) {
    w.Server().Script("/change_password",
                      {ScriptedServer::Json(200, AccountScreensWorld::UserJson(7, "alice"))});
    Fill("alice", "old-password", "new-password", "new-password");
    // Calling the manager directly instead of clicking lets the second call below get past the
    // disabled button, so it tests the manager's own guard against a repeated request.
    ChangePasswordManager::Existing()->ChangePasswordNow();
    EXPECT_FALSE(button->Interactable());
    EXPECT_TRUE(w.Shown("GameScene/UI/Loading")) << "the timed overlay while the request runs";
    // Edits and presses while the change is on its way send nothing more.
    w.Type(card + "/UserName", "alice");
    EXPECT_FALSE(button->Interactable());
    ChangePasswordManager::Existing()->ChangePasswordNow();
    w.Frames(1); // the answer
    EXPECT_EQ(w.Popup(), "Successfully changed!");
    EXPECT_FALSE(button->Interactable());
    EXPECT_TRUE(w.Shown(screen));
    // The answer's frame shows the popup with the screen still up; hiding comes one frame later,
    // and the button is usable again by then.
    w.Frames(1);
    EXPECT_FALSE(w.Shown(screen));
    EXPECT_TRUE(button->Interactable());

    EXPECT_EQ(w.Server().Count("/change_password"), 1u);
    // The list is a copy and may also hold earlier requests such as the validation, so the entry
    // is looked up by its target.
    auto sent = w.Server().Requests();
    auto it = std::find_if(sent.begin(), sent.end(), [](auto& r) { return r.target == "/change_password"; });
    ASSERT_NE(it, sent.end());
    // The confirmation is sent along with the new password, which is what lets the server compare
    // the two.
    EXPECT_EQ(it->body, R"({"credential":"alice","password":"old-password","new_password":"new-password",)"
                        R"("confirm_new_password":"new-password"})");
    EXPECT_EQ(it->headers["authorization"], "Bearer tok-1");
    EXPECT_FALSE(w.Log().Contains("new-password")) << "the request is not logged";
    // The fields keep what was typed.
    EXPECT_EQ(w.FieldAt(card + "/UserName")->GetText(), "alice");
}

TEST_F(ChangePasswordScreenTest, RefusalShowsTheDetailAndTheNextEditEnablesTheButton) {
    w.Server().Script(
        "/change_password",
        {ScriptedServer::Json(400, R"({"detail":"New password and its confirmation differ"})")});
    // The confirmation differs in its last letter only. Both are 12 units long, so the local
    // checks pass and the refusal has to come from the server.
    Fill("alice", "old-password", "new-password", "new-passwork");
    ASSERT_TRUE(w.World().Click(card + "/ConfirmButton"));
    w.Frames(2);
    // The popup shows the detail with "!" added, while the log line keeps the raw answer body.
    EXPECT_EQ(w.Popup(), "New password and its confirmation differ!");
    EXPECT_TRUE(w.Log().Contains("Error: {\"detail\":\"New password and its confirmation differ\"} > "));
    EXPECT_TRUE(w.Shown(screen));
    EXPECT_FALSE(button->Interactable()) << "off until a field is checked again";
    // Correcting the one field is enough, because the other three still hold texts that pass.
    w.Type(card + "/NewPassConfirm", "new-password");
    EXPECT_TRUE(button->Interactable());
}

} // namespace
} // namespace pixora
