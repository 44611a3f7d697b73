// The account screens of the game scene played by script against the real
// server: a password change that signs out the player's other device, an
// invitation by e-mail that the list of invitations shows, and a friend
// request from another player's profile.
#include "tests/support/ClientRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pixora {
namespace {

// Ends in a slash because FromMenu appends the bare entry name.
const std::string entries = "GameScene/UI/GameMenu/Card/Entries/";

// Script for a device that has not signed in yet: it starts on the register screen, so the first
// click switches to sign-in. A device that signed in before opens elsewhere and skips the
// tutorial, so this script would not fit it. The name serves twice, as typed input and as the text
// expected on screen afterwards.
std::string SignIn(const std::string& name, const std::string& password) {
    return "click LogScene/RegisterScreen/SwitchButton\n"
           "type LogScene/SignInScreen/UserName " +
           name +
           "\n"
           "type LogScene/SignInScreen/Password " +
           password +
           "\n"
           "click LogScene/SignInScreen/SignInButton\n"
           "expect-shown GameScene/TopBar 60\n"
           "expect-text " +
           name +
           " 60\n"
           // A first start on a device shows the map tutorial.
           "expect-shown GameScene/UI/TutorialPanel 60\n"
           "click GameScene/UI/TutorialPanel/Card/SkipButton\n";
}

// Opens the game menu and presses one of its entries.
std::string FromMenu(const std::string& entry) {
    // Needs the game scene on screen, which is where SignIn ends. The closing newline lets further
    // commands be appended directly.
    return "click GameScene/TopBar/MenuButton\nclick " + entries + entry + "\n";
}

// The check of `ec` is essential: on a missing file file_size returns the largest uintmax_t, which
// passes the size test by itself. It comes second because the call must set `ec` first.
bool Screenshot(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::file_size(file, ec) > 1000 && !ec;
}

// GoogleTest builds a new fixture for each test, so each one gets its own server with the same two
// accounts and sees no changes made by the other.
class AccountScenarioTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so a build without the server
        // or client binary reports a skip instead of a failure.
        if (!ServerProcess::BinaryExists() || !ClientRun::BinaryExists())
            GTEST_SKIP() << "needs " << ServerProcess::Binary() << " and " << ClientRun::Binary();
        ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
        // The order of these two calls matters: the second test opens bob's profile by typing
        // player id 2.
        ASSERT_TRUE(server.AddUser("alice", "correct-horse-9", "alice@example.com", true)); // id 1
        ASSERT_TRUE(server.AddUser("bob", "correct-horse-9", "bob@example.com"));           // id 2
    }

    ServerProcess server;
};

// Two ClientRun objects play two devices of one account. The other device has to sign in before
// the change, or it would hold no token for the change to revoke. Later runs of the same object
// carry on with the sign-in it kept, which is why they don't begin with SignIn.
TEST_F(AccountScenarioTest, PasswordChangeSignsOutTheOtherDeviceAndOnlyTheNewPasswordSignsIn) {
    ClientRun otherDevice;
    otherDevice.SetServer(server.Url());
    ClientRun::Outcome first = otherDevice.Play(SignIn("alice", "correct-horse-9") + "quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;

    ClientRun device;
    device.SetServer(server.Url());
    const std::string screen = "GameScene/UI/ChangePasswordScreen/Card/";
    const auto shot = device.WorkDir() / "change-password.png";
    // The old password is typed once and the new one twice. The screenshot comes before the
    // confirming click because success closes the form, as the last expectation checks.
    ClientRun::Outcome change =
        device.Play(SignIn("alice", "correct-horse-9") + FromMenu("ChangePasswordEntry") + "type " + screen +
                    "UserName alice\ntype " + screen + "Password correct-horse-9\ntype " + screen +
                    "NewPassword battery-staple-7\ntype " + screen +
                    "NewPassConfirm battery-staple-7\n"
                    "screenshot " +
                    shot.string() + "\nclick " + screen +
                    "ConfirmButton\n"
                    "expect-text \"Successfully changed!\" 60\n"
                    "expect-hidden GameScene/UI/ChangePasswordScreen 5\n"
                    "quit\n");
    // Stops the test here on failure, since all later steps rely on the new password being in
    // force.
    ASSERT_EQ(change.exitCode, 0) << change.err;
    EXPECT_TRUE(Screenshot(shot));
    // The script typed the new password into two fields, so this would catch a client that logs
    // its input.
    EXPECT_EQ(change.err.find("battery-staple-7"), std::string::npos) << "no password in the log";

    // The device that made the change stays signed in.
    ClientRun::Outcome again = device.Play("expect-shown GameScene/TopBar 60\nexpect-text alice 60\n"
                                           "expect-hidden GameScene/UI/ServerErrorPanel\nquit\n");
    EXPECT_EQ(again.exitCode, 0) << again.err;

    // The other device's token is refused: it lands on the sign-in screens,
    // where the old password is refused and the new one signs in.
    // A device that signed in before opens on the sign-in screen.
    ClientRun::Outcome old = otherDevice.Play("expect-log Unauthorized 60\n"
                                              "expect-shown LogScene/SignInScreen 60\n"
                                              "type LogScene/SignInScreen/UserName alice\n"
                                              "type LogScene/SignInScreen/Password correct-horse-9\n"
                                              "click LogScene/SignInScreen/SignInButton\n"
                                              "expect-text \"Wrong user name or password!\" 60\n"
                                              "click-text Ok\n"
                                              "type LogScene/SignInScreen/Password battery-staple-7\n"
                                              "click LogScene/SignInScreen/SignInButton\n"
                                              "expect-shown GameScene/TopBar 60\n"
                                              "expect-text alice 60\n"
                                              "quit\n");
    EXPECT_EQ(old.exitCode, 0) << old.err;
}

// One client plays four runs in a row. Just the first signs in; the others start by expecting
// alice's name, which shows that the sign-in lasted from run to run.
TEST_F(AccountScenarioTest, InvitationByEmailIsListedAndAFriendRequestGoesToAnotherPlayer) {
    ClientRun client;
    client.SetServer(server.Url());
    const std::string invite = "GameScene/UI/InviteFriendScreen/Card/";
    const std::string profile = "GameScene/UI/UserProfilePopup/Card/";
    const auto inviteShot = client.WorkDir() / "invite.png";
    const auto profileShot = client.WorkDir() / "profile.png";
    ClientRun::Outcome invited =
        client.Play(SignIn("alice", "correct-horse-9") + FromMenu("InviteFriendEntry") + "type " + invite +
                    "Email friend@example.com\nscreenshot " + inviteShot.string() + "\nclick " + invite +
                    "InviteButton\n"
                    "expect-text \"Welcome alice!\" 60\n"
                    // The game scene loads again, still signed in.
                    "expect-shown GameScene/UI/PersistentLoading 10\n"
                    "expect-text alice 60\n"
                    "quit\n");
    // The later runs need both the sign-in and the stored invitation, so a failure ends the test.
    ASSERT_EQ(invited.exitCode, 0) << invited.err;
    EXPECT_TRUE(Screenshot(inviteShot));

    // A fresh run (and log): the list of invitations holds the address.
    ClientRun::Outcome listed = client.Play("expect-text alice 60\n" + FromMenu("ProfileEntry") +
                                            "click GameScene/UI/ProfilePanel/Card/InvitedFriendsButton\n"
                                            "expect-log friend@example.com 60\n"
                                            "quit\n");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;

    const std::string opener = "GameScene/UI/ProfileOpenerMenu/Card/";
    // Shared by the last two runs, each of which starts without the popup. Waiting for bob's name
    // at the end makes sure his profile has loaded before the invite button is clicked.
    const std::string openBob = FromMenu("ProfileEntry") +
                                "click GameScene/UI/ProfilePanel/Card/ProfileOpenerButton\n" + "type " +
                                opener + "PlayerId 2\nclick " + opener +
                                "OpenProfileButton\n"
                                "expect-shown GameScene/UI/UserProfilePopup 60\n"
                                "expect-text bob 60\n";
    ClientRun::Outcome request = client.Play("expect-text alice 60\n" + openBob + "screenshot " +
                                             profileShot.string() + "\nclick " + profile +
                                             "InviteFriendButton\n"
                                             "expect-log \"Succesful Reffered: bob\" 60\n"
                                             "quit\n");
    EXPECT_EQ(request.exitCode, 0) << request.err;
    // Taken with bob's profile open, before the click that sends the request.
    EXPECT_TRUE(Screenshot(profileShot));
    // Alice has opened bob's profile and sent him a request, yet his e-mail address, set in SetUp,
    // must not turn up in her client's output.
    EXPECT_EQ(request.err.find("bob@example.com"), std::string::npos) << "bob asked nobody to be friends";

    // The server kept it: asking again is refused.
    ClientRun::Outcome twice = client.Play("expect-text alice 60\n" + openBob + "click " + profile +
                                           "InviteFriendButton\n"
                                           "expect-text \"You already invited this player!\" 60\n"
                                           "quit\n");
    // This run can meet the refusal only if the request from the run before reached the server, as
    // the client was started anew in between.
    EXPECT_EQ(twice.exitCode, 0) << twice.err;
}

} // namespace
} // namespace pixora
