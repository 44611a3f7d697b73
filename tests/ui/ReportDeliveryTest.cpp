/*
 * Drives reports from the panel button or ReportSender to a scripted HTTP server and a local mail
 * relay, then looks in a temporary folder for those that were not delivered. ReportWorld clears
 * the channels, so a test picks its own with Chat or Mail before it calls ReportFromPanel. Sending
 * is asynchronous: results are checked after frames have run and InFlight has dropped to zero.
 * Other tests use the mail transport, the prefilled mail and the archive directly.
 */
#include "tests/support/ConnectedWorld.h"
#include "tests/support/SmtpRelay.h"

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "scenes/SharedUi.h"
#include "ui/ProblemReport.h"
#include "ui/ReportArchive.h"
#include "ui/ReportSender.h"
#include "ui/UiUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

namespace pixora {
namespace {

// These values also serve as search strings: ExpectNoSecretInLog looks for them in each log line,
// for the token by its "Secret-Bot" part, so a partly masked token is found too.
constexpr const char* token = "4242:Secret-Bot_Token";
constexpr const char* chatId = "-100777";
constexpr const char* sender = "reports@pixora.test";
constexpr const char* password = "relay-pass-9";
constexpr const char* support = "support@pixora.test";
constexpr const char* panelButton = "Reports/UI/ServerErrorPanel/Card/SendReportButton";
// Outside input with characters that would end a query value or a mail line.
constexpr const char* serverError = "Map & #1 + more = 50%\n.end";

// Undoes percent-encoding and nothing else: "%26" becomes "&" but "+" stays "+". A space sent as
// "+" would therefore fail the comparison with the report text.
std::string Decode(std::string_view encoded) {
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // Both digits must exist: in "ab%2" the "%" is at 2 and 4 < 4 fails, so the tail is copied
        // as it stands.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            out += static_cast<char>(std::stoi(std::string(encoded.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own ++i passes the "%".
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// The scene's shared UI against the scripted server, which stands in for the
// chat-bot service, with reports kept in a folder of the test's own.
class ReportWorld : public ConnectedWorld {
public:
    // The scene is registered before it is loaded by name, and the folder and channels are
    // replaced before a test can send, so its reports end up under the temporary path.
    ReportWorld() {
        World().GetEngine().Scenes().Register(
            "Reports", [this](Scene& scene) { SharedUi::Build(scene.Root(), Services(), false, 0.0f); });
        LoadScene("Reports");
        std::random_device random;
        // Only the path is chosen here; the folder is not created. The random number keeps
        // parallel runs apart.
        folder = std::filesystem::temp_directory_path() / ("pixora-reports-" + std::to_string(random()));
        Sender().reportsFolder = folder;
        Ui().reportChannels = {};
        Ui().reportChannels.supportMail = support;
        Frames(1);
    }
    ~ReportWorld() {
        std::error_code ignored;
        // The error_code form does not throw, which matters in a destructor, and a folder that was
        // never created is no error.
        std::filesystem::remove_all(folder, ignored);
    }
    UiUtils& Ui() { return *UiUtils::Instance(); }
    ReportSender& Sender() { return *Ui().reportSender; }
    void Chat() {
        Ui().reportChannels.chatBaseUrl = Server().BaseUrl();
        Ui().reportChannels.botToken = token;
        Ui().reportChannels.chatId = chatId;
    }
    // Reads the port from the relay, so call it while the relay is running. The password can be
    // replaced to provoke a refused login.
    void Mail(const SmtpRelay& relay, std::string pass = password) {
        Ui().reportChannels.relayHost = "localhost";
        Ui().reportChannels.relayPort = relay.Port();
        Ui().reportChannels.sender = sender;
        Ui().reportChannels.password = std::move(pass);
        Ui().reportChannels.caFile = relay.CaFile();
    }
    // Reports the server error from the panel and runs frames until every
    // channel answered (the mail in real time, at most 30 s).
    void ReportFromPanel() {
        Ui().ServerErrorState(true, serverError);
        Frames(1);
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(World().Click(panelButton));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Sender().InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            // The mail needs real time and the engine needs frames, so each turn gives both.
            // Frames alone could race ahead of the relay's answer.
            Sender().Mail().WaitForOne(50);
            Frames(1);
        }
        ASSERT_EQ(Sender().InFlight(), 0u);
    }
    // Built with the same function and device as the report itself, so these tests check that the
    // text arrives intact; its wording is checked in ProblemReportTest.
    std::string Expected() { return ProblemReport::Text(serverError, World().Device()); }
    // A missing folder gives an empty list instead of an exception, which is how "nothing kept"
    // reads. Directory order is unspecified, so compare the result only where at most one file is
    // expected; ReportArchive::Kept serves the tests that check order.
    std::vector<std::string> Kept() {
        std::vector<std::string> texts;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            std::ifstream in(entry.path());
            std::stringstream all;
            all << in.rdbuf();
            texts.push_back(all.str());
        }
        return texts;
    }
    // The token, the chat id, the relay, its login and password, in no log
    // line (the chat request is logged, with its address masked).
    void ExpectNoSecretInLog() {
        // Works both ways: with a token set the masked address must appear in the log, and without
        // one it must not.
        EXPECT_EQ(Log().Contains("/bot***/sendMessage"), !Ui().reportChannels.botToken.empty());
        for (const std::string& line : Log().Lines()) {
            EXPECT_EQ(line.find("Secret-Bot"), std::string::npos) << line;
            EXPECT_EQ(line.find(password), std::string::npos) << line;
            EXPECT_EQ(line.find(chatId), std::string::npos) << line;
            EXPECT_EQ(line.find(sender), std::string::npos) << line;
            EXPECT_EQ(line.find("localhost"), std::string::npos) << line; // the relay host
        }
    }

    std::filesystem::path folder;
};

TEST(ReportDeliveryTest, PanelReportReachesTheChatAndTheRelayOverTls) {
    if (!SmtpRelay::Available())
        GTEST_SKIP() << SmtpRelay::missing;
    SmtpRelay relay(sender, password);
    ASSERT_TRUE(relay.Start()) << relay.Output();
    ReportWorld world;
    world.Chat();
    world.Mail(relay);
    world.Server().SetFallback(ScriptedServer::Json(200, R"({"ok":true})"));
    world.ReportFromPanel();
    const std::string text = world.Expected();

    const auto requests = world.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].body.empty());
    const std::string prefix = std::string("/bot") + token + "/sendMessage?chat_id=-100777&text=";
    ASSERT_EQ(requests[0].target.substr(0, prefix.size()), prefix);
    EXPECT_EQ(Decode(requests[0].target.substr(prefix.size())), text); // arrives unchanged
    // The search starts after the prefix, because the prefix has an "&" of its own before "text=".
    EXPECT_EQ(requests[0].target.find_first_of("& #+", prefix.size()), std::string::npos);

    const auto mails = relay.Received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, sender);
    EXPECT_EQ(mails[0].to, std::vector<std::string>{support});
    EXPECT_EQ(mails[0].subject, "Report Mail");
    // The error's second line is ".end", so equality also shows that its leading dot survived the
    // mail protocol. The mail adds one final newline.
    EXPECT_EQ(mails[0].body, text + "\n");
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].login, sender);
    EXPECT_TRUE(world.Log().Contains(std::string("Succesfully Sent! >>>") + support + " Body: " + text));
    EXPECT_TRUE(world.Kept().empty());
    world.Frames(2);
    EXPECT_EQ(world.TextAt("Reports/UI/Notification/Text"), "Report sent, thank you!");
    world.ExpectNoSecretInLog();

    // One report per error: the control stays off until a different error comes.
    ASSERT_TRUE(world.World().Click(panelButton));
    // The click itself succeeds, but the button is off, so after three frames the server still has
    // just the first request.
    world.Frames(3);
    EXPECT_EQ(world.Server().Requests().size(), 1u);
    EXPECT_EQ(world.Sender().InFlight(), 0u);
    world.Ui().ServerErrorState(true, serverError);
    EXPECT_FALSE(world.Ui().sendReport->Interactable());
    world.Ui().ServerErrorState(true, "Another error");
    EXPECT_TRUE(world.Ui().sendReport->Interactable());
}

TEST(ReportDeliveryTest, UndeliveredReportsAreKeptWithOneLogLine) {
    const bool relayAvailable = SmtpRelay::Available();
    enum class Setup { NoChannel, WrongPassword, RelayDown, ChatBotRefuses };
    struct Case {
        const char* name;
        Setup setup;
        const char* reason;
    };
    const Case cases[] = {
        {"no channel", Setup::NoChannel, "no report channel is configured"},
        {"wrong password", Setup::WrongPassword, "the mail relay: the relay refused the login"},
        {"relay down", Setup::RelayDown, "the mail relay: the relay is unreachable"},
        {"chat-bot refuses", Setup::ChatBotRefuses, "the chat-bot service: HTTP/1.1 401 Unauthorized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only these two cases need a running relay. The others still run where none is available,
        // so the loop moves on instead of skipping the whole test.
        const bool needsRelay = c.setup == Setup::WrongPassword || c.setup == Setup::RelayDown;
        if (needsRelay && !relayAvailable)
            continue;
        // Built for each case, started or not, so that Received() can be checked at the end of the
        // loop.
        SmtpRelay relay(sender, password);
        if (needsRelay) {
            ASSERT_TRUE(relay.Start()) << relay.Output();
        }
        ReportWorld world;
        if (c.setup == Setup::WrongPassword)
            world.Mail(relay, "wrong-pass");
        // The settings take the port while the relay still listens; stopping it afterwards leaves
        // an address that nobody answers.
        if (c.setup == Setup::RelayDown) {
            world.Mail(relay);
            relay.Stop();
        }
        if (c.setup == Setup::ChatBotRefuses) {
            world.Chat();
            world.Server().SetFallback(ScriptedServer::Json(401, R"({"detail":"Unauthorized"})"));
        }
        world.ReportFromPanel();

        // Exactly one file per report, holding the text and a newline, whatever the reason for the
        // failure.
        EXPECT_EQ(world.Kept(), std::vector<std::string>{world.Expected() + "\n"});
        EXPECT_EQ(world.Log().Count("Report kept in "), 1u);
        EXPECT_TRUE(world.Log().Contains(c.reason)) << c.reason;
        EXPECT_EQ(relay.Received().size(), 0u);
        if (c.setup == Setup::ChatBotRefuses) {
            EXPECT_TRUE(
                world.Log().Contains(R"(Error: {"detail":"Unauthorized"} > HTTP/1.1 401 Unauthorized)"));
        }
        world.Frames(2);
        EXPECT_EQ(world.TextAt("Reports/UI/Notification/Text"),
                  "The report was not delivered; it is kept on this device!")
            << "the player learns what came of the report";
        world.ExpectNoSecretInLog();
        // The game goes on: the panel's retry still works and the scene runs.
        world.Frames(5);
        EXPECT_EQ(world.ActiveScene(), "Reports");
    }
}

// A relay that takes the connection and never greets: the frame never waits
// on it, and leaving (the transport's end) does not either.
TEST(ReportDeliveryTest, MailTransportNeverHoldsTheCaller) {
    ScriptedServer silent; // speaks HTTP: it waits for a request, the client for a greeting
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope destroys the transport before the clock is read again, so the 5 s bound
        // also covers its destructor with a mail still pending. The flag and the server are
        // declared outside because they must outlive it.
        MailTransport mail;
        MailSettings settings;
        settings.relayHost = "127.0.0.1";
        settings.relayPort = silent.Port();
        settings.user = sender;
        settings.password = password;
        mail.Submit({sender, support, "Report Mail", "body"}, settings,
                    [&](const MailTransport::Result&) { done = true; });
        // Nothing finishes within the wait, so Poll has no outcome to deliver and the mail still
        // counts as pending.
        EXPECT_FALSE(mail.WaitForOne(300));
        mail.Poll();
        EXPECT_EQ(mail.Pending(), 1u);
    }
    EXPECT_FALSE(done); // an aborted mail has no outcome to hand over
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ReportDeliveryTest, PrefilledReportMailCarriesTheErrorOrTheInvitation) {
    ReportWorld world;
    world.Ui().SendReport("");
    world.Ui().SendReport("Bad & worse");
    const auto& opened = world.World().App().OpenedUrls();
    ASSERT_EQ(opened.size(), 2u);
    // This recipient differs from the supportMail set by ReportWorld, so the prefilled mail does
    // not take its address from reportChannels.
    EXPECT_TRUE(opened[0].starts_with("mailto:support@pixora.example?subject=Pixora%20Network%20Support"));
    EXPECT_TRUE(opened[0].ends_with("&body=Describe%20your%20problem%20here..."));
    // An unencoded "&" would end the body value after "Bad ".
    EXPECT_TRUE(opened[1].ends_with("&body=Bad%20%26%20worse"));
}

// Kept reports stay within their bounds, the oldest going first; the newest
// stays whatever its size.
TEST(ReportDeliveryTest, KeptReportsStayWithinTheirBoundsOldestFirst) {
    ReportWorld world;
    std::string error;
    // Rising times from 1000 to 1004 give the reports a definite age order, however quickly the
    // files are written.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ReportArchive::Keep(world.folder, "report " + std::to_string(i), 1000.0 + i, error))
            << error;
    // Keeps the order that Kept returns and does not sort, so the comparisons below check
    // oldest-first as well as content. Read gives the text without the file's final newline.
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& file : ReportArchive::Kept(world.folder))
            out.push_back(ReportArchive::Read(file).value_or("?"));
        return out;
    };
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"report 0", "report 1", "report 2", "report 3", "report 4"}));
    // The arguments are a file limit and a byte limit, with 0 meaning no limit. Five files against
    // a limit of 3 removes "report 0" and "report 1".
    EXPECT_EQ(ReportArchive::Prune(world.folder, 3, 0), 2u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"report 2", "report 3", "report 4"}));
    // Three files make 27 bytes, over 20; removing one leaves 18, which fits.
    EXPECT_EQ(ReportArchive::Prune(world.folder, 0, 20), 1u); // "report N\n" is 9 bytes
    EXPECT_EQ(texts(), (std::vector<std::string>{"report 3", "report 4"}));
    // Even 9 bytes exceed a limit of 1, yet only "report 3" goes, because the newest is spared.
    EXPECT_EQ(ReportArchive::Prune(world.folder, 0, 1), 1u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"report 4"}));

    // Reports no channel takes are pruned as they are kept.
    world.Sender().keptMaxFiles = 2;
    // With "report 4" still there, "new 1" makes two files and fits; "new 2" makes three, so
    // "report 4" is removed.
    world.Sender().Send("new 1", ReportChannels{}, nullptr);
    world.Sender().Send("new 2", ReportChannels{}, nullptr);
    EXPECT_EQ(texts(), (std::vector<std::string>{"new 1", "new 2"}));
    EXPECT_TRUE(world.Log().Contains("of the oldest kept reports removed to stay within the limit"));
}

// Kept reports go out again oldest first, a few at a time, and each leaves
// the folder once its channel took it; a refused one stays for later.
TEST(ReportDeliveryTest, KeptReportsAreSentAgainOldestFirstAFewAtATime) {
    ReportWorld world;
    std::string error;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ReportArchive::Keep(world.folder, "kept " + std::to_string(i), 1000.0 + i, error));
    world.Chat();
    // The limit of 20 frames keeps an unanswered send from hanging the test; the checks after it
    // would then fail.
    const auto settle = [&] {
        for (int i = 0; i < 20 && world.Sender().InFlight() > 0; ++i)
            world.Frames(1);
    };
    world.Server().SetFallback(ScriptedServer::Json(500, "{}"));
    // Returns how many sends were started, not how many succeeded, so it is 3 even though the
    // server refuses them all. The files may be counted only after settle.
    EXPECT_EQ(world.Sender().SendKept(world.Ui().reportChannels, 3), 3u);
    settle();
    EXPECT_EQ(ReportArchive::Kept(world.folder).size(), 4u);

    world.Server().SetFallback(ScriptedServer::Json(200, "{\"ok\":true}"));
    EXPECT_EQ(world.Sender().SendKept(world.Ui().reportChannels, 3), 3u);
    settle();
    // The server's list covers both rounds: entries 0 to 2 are the refused tries and 3 to 5 the
    // accepted ones. The + 6 steps over "&text=".
    std::vector<std::string> sent;
    for (const auto& r : world.Server().Requests())
        if (r.target.starts_with("/bot"))
            sent.push_back(Decode(r.target.substr(r.target.find("&text=") + 6)));
    ASSERT_EQ(sent.size(), 6u);
    // The three oldest (the server may take them in any order).
    std::sort(sent.begin() + 3, sent.end());
    EXPECT_EQ(std::vector(sent.begin() + 3, sent.end()),
              (std::vector<std::string>{"kept 0", "kept 1", "kept 2"}));
    // The limit of 3 left "kept 3" untried in both rounds, so it alone remains.
    const auto left = ReportArchive::Kept(world.folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(ReportArchive::Read(left[0]), "kept 3");
    EXPECT_TRUE(world.Log().Contains("is sent"));

    // Without a configured channel nothing is tried.
    EXPECT_EQ(world.Sender().SendKept(ReportChannels{}, 3), 0u);
}

// A data directory that cannot take the file: the loss is said, nothing crashes.
TEST(ReportDeliveryTest, AReportThatCannotBeKeptIsReportedLost) {
    ReportWorld world;
    // ReportWorld only picks the path, so the folder must be made before a file can go into it.
    std::filesystem::create_directories(world.folder);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next line uses its path.
    std::ofstream(world.folder / "blocker") << "a file where the folder should be";
    // A regular file stands where the folder should be, so keeping fails even for a user whom file
    // permissions would not stop. Neither Chat nor Mail was called, so the report has no other way
    // out.
    world.Sender().reportsFolder = world.folder / "blocker";
    world.ReportFromPanel();
    EXPECT_TRUE(world.Log().Contains("Report lost: no report channel is configured; it could not be kept"));
    world.Frames(2);
    EXPECT_EQ(world.TextAt("Reports/UI/Notification/Text"),
              "The report could not be sent nor kept on this device!");
    EXPECT_EQ(world.ActiveScene(), "Reports");
}

} // namespace
} // namespace pixora
