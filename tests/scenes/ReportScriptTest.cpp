/*
 * Each test plays a script in the real client process and then looks at where the report went: the
 * relay's mails, the scripted server's requests and the reports folder in the client's data
 * directory. SetUp must start the relay before Settings writes the client's file, because that
 * file names the relay's port and certificate. Settings in turn comes before the client is
 * started. One client object keeps its directories between runs, which lets a later start find a
 * report kept by an earlier one.
 */
#include "tests/support/ClientRun.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SmtpRelay.h"

#include "engine/prefs/EncryptedPrefsStore.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pixora {
namespace {

// Distinctive enough that a search of the client's error output for part of it finds a leak and
// nothing else.
constexpr const char* token = "777:Scenario-Token_x";
// The relay is built with this password; a test that writes another one into the settings gets its
// login refused.
constexpr const char* password = "relay-pass-scenario";

// The client program as a player runs it: the report channel's secrets in the
// player's own settings file, a game server whose validation fails, and the
// server-error panel's "Send report" pressed. The scripted server also stands
// in for the chat-bot service; the relay is real.
class ReportScriptTest : public testing::Test {
protected:
    // The skips come first, so a machine lacking the client or the relay skips the test instead of
    // failing it.
    void SetUp() override {
        if (!ClientRun::BinaryExists())
            GTEST_SKIP() << "needs " << ClientRun::Binary();
        if (!SmtpRelay::Available())
            GTEST_SKIP() << SmtpRelay::missing;
        ASSERT_TRUE(relay.Start()) << relay.Output();
        server.Script("/login", {ScriptedServer::Json(200, R"({"id":1,"username":"ann","token":"tok-1"})")});
        // Sign-in succeeds and validation fails, which brings up the server-error panel inside
        // GameScene.
        server.Script("/validate", {ScriptedServer::Json(500, R"({"detail":"Database down"})")});
        // Answers requests without a script of their own, among them the chat message.
        server.SetFallback(ScriptedServer::Json(200, R"({"ok":true})"));
        client.SetServer(server.BaseUrl());
        // A player who has seen the map tutorial: its panel would cover the scene.
        EncryptedPrefsStore prefs(client.DataDir() / EncryptedPrefsStore::defaultFileName,
                                  client.DataDir() / EncryptedPrefsStore::defaultKeyFileName);
        prefs.SetInt("MapTutorialPassed", 1);
    }
    // Opening the file truncates it, so a second call replaces the earlier password. The stream is
    // a temporary and closes at the end of the statement, before a client can read the file.
    void Settings(const std::string& relayPassword) {
        const auto folder = client.WorkDir() / "config-home" / "pixora";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "client.toml")
            << "[report]\nchat_base_url = \"" << server.BaseUrl() << "\"\nbot_token = \"" << token
            << "\"\nchat_id = \"-42\"\n[mail]\nrelay_host = \"localhost\"\nrelay_port = " << relay.Port()
            << "\nsender = \"reports@pixora.test\"\npassword = \"" << relayPassword << "\"\nca_file = \""
            << relay.CaFile() << "\"\n";
    }
    // Signs in, sends the report from the panel and waits up to 120 seconds for the log text. That
    // text is placed between quotes in the script, so it must hold none itself.
    ClientRun::Outcome Report(const std::string& expectLog) {
        return client.Play("click LogScene/RegisterScreen/SwitchButton\n"
                           "type LogScene/SignInScreen/UserName ann\n"
                           "type LogScene/SignInScreen/Password correct-horse-9\n"
                           "click LogScene/SignInScreen/SignInButton\n"
                           "expect-shown GameScene/UI/ServerErrorPanel 60\n"
                           "click GameScene/UI/ServerErrorPanel/Card/SendReportButton\n"
                           "expect-log \"" +
                           expectLog + "\" 120\nquit\n");
    }
    size_t KeptReports() {
        // With the error code, a missing folder gives an empty range instead of an exception, so a
        // client that kept nothing counts as 0.
        std::error_code ec;
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(client.DataDir() / "reports", ec))
            ++n;
        return n;
    }

    ScriptedServer server;
    SmtpRelay relay{"reports@pixora.test", password};
    ClientRun client;
};

TEST_F(ReportScriptTest, SettingsFileChannelsDeliverTheReport) {
    Settings(password);
    // Spelled as the client logs it; correcting the word only here would make the wait run out.
    const ClientRun::Outcome o = Report("Succesfully Sent! >>>support@pixora.example");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(relay.Received().size(), 1u);
    // The panel's error: the address that failed and its status.
    EXPECT_TRUE(relay.Received()[0].body.starts_with("Error/Warning Report: Uri: " + server.BaseUrl() +
                                                     "validate | "))
        << relay.Received()[0].body;
    size_t chats = 0;
    // The game server's list also holds the chat requests, so they are picked out by bot path and
    // chat id.
    for (const auto& r : server.Requests())
        chats += r.target.starts_with(std::string("/bot") + token + "/sendMessage?chat_id=-42&text=");
    EXPECT_EQ(chats, 1u);
    EXPECT_EQ(KeptReports(), 0u);
    // The log may tell of the delivery but not reveal the token, the password or the sender.
    EXPECT_EQ(o.err.find("Scenario-Token"), std::string::npos);
    EXPECT_EQ(o.err.find(password), std::string::npos);
    EXPECT_EQ(o.err.find("reports@pixora.test"), std::string::npos);
}

TEST_F(ReportScriptTest, RefusedLoginKeepsTheReportInTheDataDirectory) {
    Settings("not-the-password");
    const ClientRun::Outcome o = Report("Report kept in");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(KeptReports(), 1u);
    EXPECT_TRUE(relay.Received().empty());
    EXPECT_EQ(o.err.find("Scenario-Token"), std::string::npos);
    // The configured password is the one that could leak here, so the search is for the wrong one.
    EXPECT_EQ(o.err.find("not-the-password"), std::string::npos);
    EXPECT_EQ(o.err.find("reports@pixora.test"), std::string::npos);
}

// A report the relay refused stays on the device; the next start, with the
// relay taking the login, sends it and removes it.
TEST_F(ReportScriptTest, AKeptReportIsSentAtTheNextStartOnceTheRelayAnswers) {
    Settings("not-the-password");
    const ClientRun::Outcome refused = Report("Report kept in");
    ASSERT_EQ(refused.exitCode, 0) << refused.err;
    // Exactly one file, so the loop below leaves its name in kept.
    ASSERT_EQ(KeptReports(), 1u);
    std::string kept;
    for (const auto& entry : std::filesystem::directory_iterator(client.DataDir() / "reports"))
        kept = entry.path().filename().string();

    // Changes the password but not the data directory, where the kept report waits.
    Settings(password);
    // No sign-in steps: this start reaches GameScene by itself. Waiting for the file's name ties
    // the log line to the report kept before.
    const ClientRun::Outcome next = client.Play("expect-shown GameScene 60\nexpect-log \"the kept report " +
                                                kept + " is sent\" 120\nquit\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    ASSERT_EQ(relay.Received().size(), 1u);
    EXPECT_TRUE(
        relay.Received()[0].body.starts_with("Error/Warning Report: Uri: " + server.BaseUrl() + "validate"))
        << relay.Received()[0].body;
    // Sending must also remove the file, or the next start would find it again.
    EXPECT_EQ(KeptReports(), 0u);
    EXPECT_EQ(next.err.find(password), std::string::npos);
}

} // namespace
} // namespace pixora
