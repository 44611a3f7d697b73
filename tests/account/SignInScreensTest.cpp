/*
 * Drives the registration and sign-in screens by typing, clicking and pressing keys against
 * scripted server answers, then checks the stored token, notices, popups and scene changes that
 * follow. Tests that expect a request script its answers before Load, fill in the fields, send it
 * and step simulated time so that the answer and the delayed scene change can happen. The managers
 * and UiUtils are singletons reached through static accessors, and the tests use them only after
 * the scene is loaded. Some tests call a manager's methods directly instead of going through the
 * widgets, to check its own rules and guards.
 */
#include "tests/account/SignInWorld.h"

#include "account/InviteFriendManager.h"
#include "account/LoginManager.h"
#include "account/RegisterManager.h"
#include "account/UserLogSceneCheck.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

// Held as std::string because the tests append child paths with +, which a string_view does not
// offer with a literal.
const std::string signIn(SignInWorld::signIn);
const std::string registration(SignInWorld::registration);

// Counts copies, not bytes or units: seven copies of "ü" are 14 bytes but 7 UTF-16 units. Zero
// copies give an empty string.
std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Gives null when nothing is found at the path, so a caller can assert on the result instead of
// crashing inside the lookup.
Button* ButtonAt(SignInWorld& w, const std::string& path) {
    GameObject* o = w.World().Find(path);
    return o ? o->GetComponent<Button>() : nullptr;
}

InputField* FieldAt(SignInWorld& w, const std::string& path) {
    GameObject* o = w.World().Find(path);
    return o ? o->GetComponent<InputField>() : nullptr;
}

// Token and name are pasted into the JSON unescaped, so neither may hold a quote or a backslash.
// An empty token leaves the "token" key in place with an empty value, which the refusal test uses
// as an answer that signs nobody in.
std::string UserAnswer(std::string_view token, std::string_view name) {
    return R"({"id":4,"token":")" + std::string(token) + R"(","username":")" + std::string(name) +
           R"(","rewards":{"jam":8,"coin_aur":0,"coin_lucky":0,"fruit":0}})";
}

// Feeds the same text to the name and password checks of both managers. They have to agree on
// length, or a name or password accepted at registration could be refused at sign-in.
TEST(AccountFields, LengthsCountUtf16Units) {
    SignInWorld w;
    w.Load();
    RegisterManager* reg = RegisterManager::Existing();
    LoginManager* login = LoginManager::Existing();
    ASSERT_TRUE(reg && login);
    const std::string emoji = "\xF0\x9F\x98\x80"; // outside the basic plane: two units
    const std::string u = "\xC3\xBC";             // one unit, two bytes
    struct Case {
        std::string text;
        size_t units;
    };
    // The rows sit on both sides of the limits of 3 and 8, where bytes, code points and units
    // disagree. Two "ü" are 4 bytes but 2 units, too short for a name. Four emoji are 4 code
    // points but 8 units, enough for a password, while three emoji and an "a" are 13 bytes but 7
    // units, one too few.
    const Case cases[] = {
        {"ab", 2},
        {"abc", 3},
        {u + u, 2},
        {u + u + u, 3},
        {emoji, 2},
        {emoji + "a", 3},
        {"1234567", 7},
        {"12345678", 8},
        {Repeat(u, 7), 7},
        {Repeat(emoji, 4), 8},
        {Repeat(emoji, 3) + "a", 7},
        {"", 0},
    };
    for (const Case& c : cases) {
        reg->UsernameFieldCheck(c.text);
        reg->PasswordFieldCheck(c.text);
        login->UsernameFieldCheck(c.text);
        login->PasswordFieldCheck(c.text);
        EXPECT_EQ(reg->usernameCheck, c.units >= 3) << c.text;
        EXPECT_EQ(login->usernameCheck, c.units >= 3) << c.text;
        EXPECT_EQ(reg->passwordCheck, c.units >= 8) << c.text;
        EXPECT_EQ(login->passwordCheck, c.units >= 8) << c.text;
    }
    // The face shows the last check: refused is the inactive colour, accepted white.
    auto* face = w.World().Find(registration + "/Password")->GetComponent<Image>();
    // "short" has 5 units and "long enough" has 11, so the two calls land on either side of the
    // limit of 8, and the colour and the check mark must change together.
    reg->PasswordFieldCheck("short");
    EXPECT_EQ(face->color, reg->inactiveColor);
    EXPECT_FALSE(w.World().IsShown(registration + "/PasswordCheck"));
    reg->PasswordFieldCheck("long enough");
    EXPECT_EQ(face->color, Color::White());
    EXPECT_TRUE(w.World().IsShown(registration + "/PasswordCheck"));
}

// The registration says under its fields why the first typed one is refused.
TEST(AccountFields, RegistrationSaysWhyAFieldIsRefused) {
    SignInWorld w;
    w.Load();
    const std::string hint = registration + "/FieldHint";
    EXPECT_EQ(w.World().TextAt(hint), "") << "nothing typed, nothing refused";
    struct Case {
        const char* user;
        const char* email;
        const char* password;
        const char* says;
    };
    // The rows run in order in one world, and each mends the field the row before was refused for.
    // The hint therefore moves from the name to the e-mail to the password and ends empty. A field
    // left empty is not complained about: row two has no password, yet only the e-mail is named.
    const Case cases[] = {
        {"ab", "", "", "The user name needs at least 3 characters"},
        {"ann", "ann@", "", "The e-mail needs the form name@example.com"},
        {"ann", "ann@example.com", "short", "The password needs at least 8 characters"},
        {"ann", "ann@example.com", "long enough", ""},
    };
    for (const Case& c : cases) {
        // SetText replaces the whole content, which the rows need; the world's Type adds to what
        // the field already holds.
        w.World().Find(registration + "/UserName")->GetComponent<InputField>()->SetText(c.user);
        w.World().Find(registration + "/Email")->GetComponent<InputField>()->SetText(c.email);
        w.World().Find(registration + "/Password")->GetComponent<InputField>()->SetText(c.password);
        EXPECT_EQ(w.World().TextAt(hint), c.says) << c.user << " " << c.email << " " << c.password;
    }
}

TEST(AccountFields, EmailRule) {
    const std::string u = "\xC3\xBC";
    const std::pair<std::string, bool> cases[] = {
        {"ann@example.co", true},
        {"ann@example.com", true},
        {"ann@example.info", true},
        {"ann@example.museum", false}, // five letters at the end
        {"ann@example.c0m", false},
        {"ann@example.123", false},
        {"ann@localhost", false},
        {"an..n@example.com", false},
        {".ann@example.com", false},
        {"ann.@example.com", false},
        {"ann@example.com ", false},
        {"ann@example.com\n", false},
        {"ann@10.0.0.1", true},
        {"ann@10.0.0.1000", false},
        {"ANN.Lee+tag@Mail.EXAMPLE.ORG", true},
        {"first_last@sub-domain.example.org", true},
        {u + "ber@example.com", true},                  // a letter of another script
        {"\xD0\xB8\xD0\xBC\xD1\x8F@example.com", true}, // Cyrillic
        {"e\xCC\x81@example.com", true},                // a combining mark
        {"a\xE2\x80\xBF"
         "b@example.com",
         true},                                  // connector punctuation
        {"\xF0\x9F\x98\x80@example.com", false}, // an emoji is no word character
        {"ann@example." + u + u, false},         // the end is ASCII letters only
        {"\xFF@example.com", false},             // not UTF-8
        {"ann", false},
        {"", false},
        // Up to 254 UTF-16 units: 240 "ü" are 480 bytes but 252 units.
        {Repeat(u, 240) + "@example.com", true},
        {Repeat(u, 250) + "@example.com", false},
    };
    // The invitation screen checks addresses with the registration rule.
    for (const auto& [text, valid] : cases) {
        // Both classes run through every row, so a change to the rule in just one of them fails
        // here.
        EXPECT_EQ(RegisterManager::IsValid(text), valid) << text;
        EXPECT_EQ(InviteFriendManager::IsValid(text), valid) << text;
    }
}

TEST(SignInScreen, ButtonNeedsBothChecksAndEnterPressesIt) {
    SignInWorld w;
    w.Server().Script("/login", {ScriptedServer::Json(401, R"({"detail":"Wrong password"})")});
    w.Load();
    w.ToSignIn();
    ASSERT_TRUE(w.World().IsShown(signIn));
    EXPECT_FALSE(w.World().IsShown(registration));
    Button* button = ButtonAt(w, signIn + "/SignInButton");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->Interactable());

    // "an" is one unit short of a name while the password has exactly the 8 it needs, so the name
    // alone keeps the button disabled.
    w.Type(signIn + "/UserName", "an");
    w.Type(signIn + "/Password", "12345678");
    EXPECT_FALSE(button->Interactable());
    // Enter in a field does nothing while the button is disabled.
    w.World().PressKey(Key::Enter);
    // The frames give a wrongly sent request time to reach the server; without them the count of
    // zero would prove little.
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/login"), 0u);

    // Type appends, so the field now holds "ann" and passes. It also clicked the name field last,
    // so the Tab below starts from there.
    w.Type(signIn + "/UserName", "n");
    EXPECT_TRUE(button->Interactable());
    // Tab goes on to the password, where Enter sends the request.
    w.World().PressKey(Key::Tab);
    EXPECT_EQ(w.World().GetEngine().Events().Focused(), FieldAt(w, signIn + "/Password"));
    w.World().PressKey(Key::Enter);
    w.World().StepFrames(2);
    EXPECT_EQ(w.Server().Count("/login"), 1u);
}

TEST(RegisterScreen, TermsSwitchGatesTheButton) {
    SignInWorld w;
    w.Load();
    RegisterManager* reg = RegisterManager::Existing();
    Button* button = ButtonAt(w, registration + "/RegisterButton");
    Text* caption = w.World().Find(registration + "/RegisterButton/Label")->GetComponent<Text>();
    w.Type(registration + "/UserName", "ann");
    w.Type(registration + "/Email", "ann@example.com");
    w.Type(registration + "/Password", "password1");
    EXPECT_TRUE(reg->usernameCheck && reg->emailCheck && reg->passwordCheck);
    for (const char* mark : {"/UserNameCheck", "/EmailCheck", "/PasswordCheck"})
        EXPECT_TRUE(w.World().IsShown(registration + mark)) << mark;
    // All three fields pass at this point, so only the terms switch, still off, holds the button
    // back. The caption's colour has to follow the button's state.
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(caption->color, reg->inactiveTextColor);

    ASSERT_TRUE(w.World().Click(registration + "/TermsToggle"));
    EXPECT_TRUE(button->Interactable());
    EXPECT_EQ(caption->color, reg->activeTextColor);
    ASSERT_TRUE(w.World().Click(registration + "/TermsToggle"));
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(caption->color, reg->inactiveTextColor);

    // A field that stops passing disables it again.
    ASSERT_TRUE(w.World().Click(registration + "/TermsToggle"));
    w.Type(registration + "/Email", " ");
    EXPECT_FALSE(reg->emailCheck);
    EXPECT_FALSE(button->Interactable());
}

TEST(RegisterScreen, EveryValidEditShowsValidEmailAgain) {
    SignInWorld w;
    w.Load();
    UiUtils* ui = UiUtils::Instance();
    ASSERT_TRUE(ui);
    // The address is typed in steps that cross the rule: ".c" is too short an ending and shows
    // nothing, ".co" is valid, and ".com" is valid again.
    w.Type(registration + "/Email", "ann@example.c");
    EXPECT_FALSE(ui->notificationObject->ActiveInHierarchy());
    w.Type(registration + "/Email", "o");
    w.World().StepFrames(1); // the notice shows from the next frame
    EXPECT_TRUE(ui->notificationObject->ActiveInHierarchy());
    EXPECT_EQ(ui->notificationText->text, "Valid Email!");
    // Waits until the first notice is gone. Otherwise the check after the next letter could pass
    // on the old notice still being shown.
    w.World().StepSeconds(4.1);
    EXPECT_FALSE(ui->notificationObject->ActiveInHierarchy());
    w.Type(registration + "/Email", "m");
    w.World().StepFrames(1);
    EXPECT_TRUE(ui->notificationObject->ActiveInHierarchy());
    EXPECT_EQ(ui->notificationText->text, "Valid Email!");
}

TEST(SignInFlow, SignInStoresTokenGreetsAndMovesOnAfterPointEight) {
    SignInWorld w;
    // The name in the answer differs from the e-mail address typed below, so the greeting "Welcome
    // ann!" can only come from the answer.
    w.Server().Script("/login", {ScriptedServer::Json(200, UserAnswer("tok-9", "ann"))});
    w.Load();
    w.ToSignIn();
    // The name field takes an e-mail address as well; its check is on length only, and the text
    // goes out as "credential".
    w.Type(signIn + "/UserName", "ann@example.com");
    w.Type(signIn + "/Password", "password1");
    ASSERT_TRUE(w.World().Click(signIn + "/SignInButton"));
    // The checks below count on the request being sent, answered and handled within this one
    // frame.
    w.World().StepFrames(1);

    auto requests = w.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"credential":"ann@example.com","password":"password1"})");
    EXPECT_EQ(w.World().EncryptedPrefs().GetString("UserTokenData", ""), "tok-9");
    EXPECT_EQ(w.World().EncryptedPrefs().GetInt("UserJoined", 0), 1);
    UiUtils* ui = UiUtils::Instance();
    EXPECT_TRUE(ui->_persistentLoadingObj->ActiveInHierarchy());
    EXPECT_EQ(ui->_persistentLoadingText->text, "Welcome ann!");
    // A success empties the password field, whereas a refusal keeps the text for another try. The
    // token must not show up in the log either.
    EXPECT_EQ(FieldAt(w, signIn + "/Password")->GetText(), "");
    EXPECT_FALSE(w.Log().Contains("tok-9"));

    // The two steps bracket the 0.8 s delay: at about 0.7 s the sign-in scene is still active, and
    // at about 0.85 s the game scene has taken over.
    w.World().StepSeconds(0.7);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    w.World().StepSeconds(0.15);
    EXPECT_EQ(w.ActiveScene(), "GameScene");
}

TEST(SignInFlow, RegistrationSendsTheThreeFieldsAndMovesOnAfterOneSecond) {
    SignInWorld w;
    w.Server().Script("/register", {ScriptedServer::Json(200, UserAnswer("tok-new", "ann"))});
    w.Load();
    w.Type(registration + "/UserName", "ann");
    w.Type(registration + "/Email", "ann@example.com");
    w.Type(registration + "/Password", "password1");
    ASSERT_TRUE(w.World().Click(registration + "/TermsToggle"));
    // Clicking the password puts the focus back into a field after the terms switch, since Enter
    // presses the screen's button from a focused field.
    ASSERT_TRUE(w.World().Click(registration + "/Password"));
    w.World().PressKey(Key::Enter);
    w.World().StepFrames(1);

    auto requests = w.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The body is compared as exact text, so the order of the keys matters too: the password comes
    // before the e-mail, unlike the order in which the fields are typed.
    EXPECT_EQ(requests[0].body, R"({"username":"ann","password":"password1","email":"ann@example.com"})");
    EXPECT_EQ(w.World().EncryptedPrefs().GetString("UserTokenData", ""), "tok-new");
    // Registration waits longer than sign-in: the scene must still be there at about 0.9 s and be
    // gone at about 1.05 s.
    w.World().StepSeconds(0.9);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    w.World().StepSeconds(0.15);
    EXPECT_EQ(w.ActiveScene(), "GameScene");
}

TEST(SignInFlow, RefusalShowsTheDetailAndLetsThePlayerRetry) {
    struct Case {
        std::string screen, target, button, logStart;
        bool terms;
    };
    // Both screens go through the same steps and differ in the request's target, the start of the
    // log line and whether there are an e-mail and a terms switch to fill in.
    const Case cases[] = {
        {signIn, "/login", "/SignInButton", "Error: ", false},
        {registration, "/register", "/RegisterButton", "Error Response: ", true},
    };
    for (const Case& c : cases) {
        SignInWorld w;
        // The answers are used up in order: the first press gets the 401, and the second a 200
        // whose token is empty.
        w.Server().Script(c.target, {ScriptedServer::Json(401, R"({"detail":"Refused here"})"),
                                     ScriptedServer::Json(200, UserAnswer("", "ann"))});
        w.Load();
        if (c.screen == signIn)
            w.ToSignIn();
        w.Type(c.screen + "/UserName", "ann");
        if (c.terms) {
            w.Type(c.screen + "/Email", "ann@example.com");
            ASSERT_TRUE(w.World().Click(c.screen + "/TermsToggle"));
        }
        w.Type(c.screen + "/Password", "password1");
        Button* button = ButtonAt(w, c.screen + c.button);
        ASSERT_TRUE(w.World().Click(c.screen + c.button));
        w.World().StepFrames(1);

        UiUtils* ui = UiUtils::Instance();
        EXPECT_TRUE(ui->_popupObj->ActiveInHierarchy()) << c.target;
        // The popup shows the server's detail with an exclamation mark added, while the log keeps
        // the raw body.
        EXPECT_EQ(ui->_popupText->text, "Refused here!");
        EXPECT_TRUE(w.Log().Contains(c.logStart + R"({"detail":"Refused here"})")) << c.target;
        EXPECT_TRUE(button->Interactable());
        EXPECT_EQ(FieldAt(w, c.screen + "/Password")->GetText(), "password1");

        // An answer without a token signs nobody in.
        ui->ShowPopup(false, "", nullptr, false);
        ASSERT_TRUE(w.World().Click(c.screen + c.button));
        // 1.5 s is longer than the delay of either screen, so still being in the sign-in scene
        // shows that no move was started.
        w.World().StepSeconds(1.5);
        // The key itself must be absent, not just empty, because a stored empty token also skips
        // the sign-in screens on the next start.
        EXPECT_FALSE(w.World().EncryptedPrefs().HasKey("UserTokenData")) << c.target;
        EXPECT_EQ(w.ActiveScene(), "LogScene");
        EXPECT_EQ(ui->_popupText->text, "The server sent no sign-in token!");
        EXPECT_TRUE(button->Interactable());
    }
}

// A field check while the request is in flight leaves the button disabled, and
// a second press sends nothing: one request per screen at a time. A success
// keeps it disabled on the way to the game scene.
TEST(SignInFlow, TheButtonStaysDisabledWhileItsRequestIsInFlight) {
    for (bool login : {true, false}) {
        SCOPED_TRACE(login ? "sign-in" : "registration");
        SignInWorld w;
        const std::string target = login ? "/login" : "/register";
        // The 409 checks that a refusal frees the button again, and the 200 that a success does
        // not.
        w.Server().Script(target, {ScriptedServer::Json(409, R"({"detail":"Taken"})"),
                                   ScriptedServer::Json(200, UserAnswer("tok", "ann"))});
        w.Load();
        const std::string screen = login ? signIn : registration;
        if (login)
            w.ToSignIn();
        w.Type(screen + "/UserName", "ann");
        w.Type(screen + "/Password", "password1");
        if (!login) {
            w.Type(screen + "/Email", "ann@example.com");
            ASSERT_TRUE(w.World().Click(screen + "/TermsToggle"));
        }
        Button* button = ButtonAt(w, screen + (login ? "/SignInButton" : "/RegisterButton"));
        // Calls the manager directly, so that the second press tests its own guard and not just
        // the disabled button.
        auto press = [&] {
            login ? LoginManager::Existing()->LoginNow() : RegisterManager::Existing()->RegisterNow();
        };
        // "anne" is a valid name and the other fields pass, so this check would enable the button
        // if no request were in flight.
        auto edit = [&] {
            login ? LoginManager::Existing()->UsernameFieldCheck("anne")
                  : RegisterManager::Existing()->UsernameFieldCheck("anne");
        };
        ASSERT_TRUE(button->Interactable());
        // No frame is stepped between these calls, so the first request is still unanswered when
        // the edit and the second press arrive.
        press();
        edit();
        EXPECT_FALSE(button->Interactable());
        press();
        w.World().StepFrames(1);
        EXPECT_EQ(w.Server().Count(target), 1u);
        // The refusal returns to editing.
        EXPECT_TRUE(button->Interactable());
        press();
        w.World().StepFrames(1);
        edit();
        EXPECT_FALSE(button->Interactable()) << "leaving for the game scene";
        EXPECT_EQ(w.Server().Count(target), 2u);
    }
}

TEST(PasswordEye, SwitchesBetweenMaskedAndPlainAndStartsMasked) {
    SignInWorld w;
    w.Load();
    const std::string field = registration + "/Password";
    InputField* password = FieldAt(w, field);
    w.Type(field, "secret99");
    EXPECT_EQ(password->contentType, InputField::ContentType::Password);
    EXPECT_EQ(password->DisplayText(), "********");
    // Just one of the two eye buttons is shown at a time, matching whether the text is masked.
    EXPECT_TRUE(w.World().IsShown(field + "/ShowPasswordButton"));
    EXPECT_FALSE(w.World().IsShown(field + "/HidePasswordButton"));

    ASSERT_TRUE(w.World().Click(field + "/ShowPasswordButton"));
    EXPECT_EQ(password->contentType, InputField::ContentType::Standard);
    EXPECT_EQ(w.World().TextAt(field + "/Text"), "secret99");
    EXPECT_FALSE(w.World().IsShown(field + "/ShowPasswordButton"));
    EXPECT_TRUE(w.World().IsShown(field + "/HidePasswordButton"));

    ASSERT_TRUE(w.World().Click(field + "/HidePasswordButton"));
    EXPECT_EQ(password->contentType, InputField::ContentType::Password);
    EXPECT_EQ(w.World().TextAt(field + "/Text"), "********");

    // Leaving the screen with the text shown masks it again on return.
    ASSERT_TRUE(w.World().Click(field + "/ShowPasswordButton"));
    // Goes to the sign-in screen and back with the switch button; the same field object is then
    // checked for having been masked again.
    w.ToSignIn();
    ASSERT_TRUE(w.World().Click(signIn + "/SwitchButton"));
    EXPECT_EQ(password->contentType, InputField::ContentType::Password);
    EXPECT_TRUE(w.World().IsShown(field + "/ShowPasswordButton"));
}

// A stored token skips the sign-in screens after 0.8 s of "Loading...", an
// empty one too (the key is there: the game scene's validation then signs
// the player out).
TEST(UserLogSceneCheck, StoredTokenGoesStraightOnToTheGame) {
    for (const char* token : {"tok-1", ""}) {
        SignInWorld w;
        // The token has to be stored before Load, since the loading text is expected as soon as
        // the scene is up.
        w.World().EncryptedPrefs().SetString("UserTokenData", token);
        w.Load();
        UiUtils* ui = UiUtils::Instance();
        EXPECT_TRUE(ui->_persistentLoadingObj->ActiveInHierarchy());
        EXPECT_EQ(ui->_persistentLoadingText->text, "Loading...");
        w.World().StepSeconds(0.7);
        EXPECT_EQ(w.ActiveScene(), "LogScene") << "token \"" << token << "\"";
        w.World().StepSeconds(0.2);
        EXPECT_EQ(w.ActiveScene(), "GameScene") << "token \"" << token << "\"";
    }
    // The counterpart without a stored key: after 2 s, well past the 0.8 s delay, the registration
    // screen is still shown.
    SignInWorld fresh;
    fresh.Load();
    fresh.World().StepSeconds(2);
    EXPECT_EQ(fresh.ActiveScene(), "LogScene");
    EXPECT_TRUE(fresh.World().IsShown(registration));
}

TEST(UserLogSceneCheck, LoadSceneGoesBackAfterOneSecond) {
    for (bool throughPatcher : {true, false}) {
        SignInWorld w;
        // Gives the scene manager a scene of this name, so that the direct branch has somewhere to
        // go.
        w.World().GetEngine().Scenes().Register("UpdateScene", nullptr);
        w.Load();
        auto* check = w.World().Find("LogScene/UserLogSceneCheck")->GetComponent<UserLogSceneCheck>();
        // The flag decides where LoadScene ends up, so it is set before the call. The loading text
        // and the one-second delay are the same either way.
        check->loadPatcherScene = throughPatcher;
        check->LoadScene("UpdateScene");
        EXPECT_EQ(UiUtils::Instance()->_persistentLoadingText->text, "Back to update window...");
        w.World().StepSeconds(0.9);
        EXPECT_EQ(w.ActiveScene(), "LogScene");
        w.World().StepSeconds(0.2);
        // Through the content loader it is the game scene; else the scene named.
        EXPECT_EQ(w.ActiveScene(), throughPatcher ? "GameScene" : "UpdateScene");
    }
}

} // namespace
} // namespace pixora
