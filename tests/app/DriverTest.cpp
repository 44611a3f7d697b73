/*
 * Plays short scripts on the real client program and judges each run by its exit code, its output
 * and the files it leaves. The demo tests go through the fixture's Play, which adds the argument
 * for the demo scene, so they set up no server. The last two tests leave Play out: one starts the
 * game itself, the other builds command lines by hand to check which are refused. Exit code 0
 * means that the script passed, 1 that a command failed and 2 that the script or the command line
 * was not accepted.
 */
#include "tests/support/ClientRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// Runs the client headless on the demo scene and keeps what it printed.
class DriverTest : public ::testing::Test {
protected:
    using Outcome = ClientRun::Outcome;

    void SetUp() override {
        if (!ClientRun::BinaryExists()) {
            GTEST_SKIP() << "no client binary at " << ClientRun::Binary() << " (set PIXORA_BIN)";
        }
    }

    // Puts --demo before the caller's arguments. The list is taken by value because it is changed
    // here and then moved on to the client.
    Outcome Play(const std::string& script, std::vector<std::string> extraArgs = {}) {
        extraArgs.insert(extraArgs.begin(), "--demo");
        client.SetExtraArgs(std::move(extraArgs));
        return client.Play(script);
    }

    ClientRun client;
};

// Reaches the same button by its text and then by its path: the counter going from 1 to 2 shows
// that both ways press it, once each.
TEST_F(DriverTest, ClicksAndExpectationsOnTheDemoScene) {
    const Outcome o = Play("expect-text Ready\n"
                           "click-text Play\n"
                           "expect-text \"Play clicked 1 time\"\n"
                           "click DemoScene/PlayButton\n"
                           "expect-text \"Play clicked 2 times\"\n"
                           "click DemoScene/Map/Viewport/Cells/Cell_1_2\n"
                           "expect-text \"Dug cell 1, 2\"\n"
                           "click-text Sound\n"
                           "expect-text \"Sound off\"\n");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The script has nine lines, so a count of nine shows that none was dropped or run twice.
    EXPECT_NE(o.out.find("Script passed (9 commands)"), std::string::npos) << o.out;
}

// Text after the field name runs to the end of the line, so "Ada Lovelace" needs no quotes. The é
// takes two bytes in UTF-8, so the typing is tried with more than ASCII.
TEST_F(DriverTest, TypesIntoFieldsFoundByPlaceholderAndMasksPasswords) {
    const Outcome o = Play("type @Name Ada Lovelace\n"
                           "type @Password sécret\n"
                           "expect-text ******\n"
                           "click-text Sign in\n"
                           "expect-text \"Hello, Ada Lovelace!\"\n"
                           "type DemoScene/NameField Zoë\n"
                           "type @Password x\n"
                           "key enter\n" // Enter in the password field submits
                           "expect-text \"Hello, Zoë!\"\n"
                           "expect-text sécret\n");
    EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
    EXPECT_NE(o.err.find("FAILED at line 10: expect-text sécret"), std::string::npos) << o.err;
}

// An object that does not exist counts as hidden, so a misspelled path passes expect-hidden. The
// check that the panel is shown guards against that for the popup.
TEST_F(DriverTest, ShownAndHiddenFollowThePopup) {
    const Outcome o = Play("expect-hidden DemoScene/Popup\n"
                           "click-text Show popup\n"
                           "expect-shown DemoScene/Popup/Panel\n"
                           "expect-hidden DemoScene/NoSuchObject\n"
                           "click-text OK\n"
                           "expect-hidden DemoScene/Popup 1\n"
                           "expect-text \"Popup closed\"\n");
    EXPECT_EQ(o.exitCode, 0) << o.err;
}

// Lines that cannot be understood, such as an unknown verb, wrong arguments or an open quote, give
// exit code 2. Commands that are understood but cannot be carried out give 1, and "wait soon" is
// among these.
TEST_F(DriverTest, ReportsTheFirstFailedLineWithItsReason) {
    struct Case {
        const char* name;
        std::string script;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"missing text", "wait 0.5\nexpect-text Nowhere 2\nexpect-text AlsoNowhere\n", 1,
         "FAILED at line 2: expect-text Nowhere 2\n  no shown text contains \"Nowhere\" after 2 s"},
        {"shown expected", "expect-shown DemoScene/Popup\n", 1, "\"DemoScene/Popup\" is hidden"},
        {"locked button", "click-text Locked\n", 1,
         "no shown, interactable button or toggle reads \"Locked\""},
        {"covered button", "click-text Show popup\nclick DemoScene/PlayButton\n", 1,
         "\"DemoScene/Popup\" is on top"},
        {"cell outside the mask", "click DemoScene/Map/Viewport/Cells/Cell_30_30\n", 1,
         "outside the screen or its mask"},
        {"unknown verb", "wait 1\nfly away\n", 2, "Script error at line 2: unknown verb \"fly\""},
        {"bad arguments", "dump everything\n", 2, "usage: dump"},
        {"bad number", "wait soon\n", 1, "not a number of seconds"},
        {"unclosed quote", "expect-text \"open\n", 2, "unclosed quote"},
        {"tap-cell without a map", "tap-cell 0 0\n", 1, "no map is loaded"},
        {"tap-cell off the grid", "tap-cell 1 -2\n", 1, "whole numbers from 0"},
        {"tap-soil without a map", "tap-soil\n", 1, "no map is loaded"},
    };
    // Each row starts the client anew, so a popup opened in one row cannot cover the buttons of
    // the next.
    for (const Case& c : cases) {
        const Outcome o = Play(c.script);
        EXPECT_EQ(o.exitCode, c.exitCode) << c.name << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << "\n" << o.err;
    }
}

// The expectation after quit would fail if it ran, so exit code 0 shows that quit ends the script
// there as passed.
TEST_F(DriverTest, DumpAndScreenshot) {
    const fs::path dir = client.WorkDir();
    const Outcome o = Play("dump\nscreenshot shots/demo.png\nquit\nexpect-text NeverChecked\n",
                           {"--screenshot-dir", dir.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("DemoScene  shown"), std::string::npos);
    // The match runs across the line break: the label has to follow its button directly, indented
    // two spaces deeper as its child.
    EXPECT_NE(o.out.find("  PlayButton  shown  image(Button)  button\n    Label  shown  text=\"Play\""),
              std::string::npos);
    EXPECT_NE(o.out.find("button(not interactable)"), std::string::npos);
    EXPECT_NE(o.out.find("input(placeholder=\"Password\", text=\"\")"), std::string::npos);
    EXPECT_NE(o.out.find("... 1560 more"), std::string::npos); // 40 x 40 cells, 40 listed
    // The relative path in the script is resolved against --screenshot-dir, subdirectory included.
    const fs::path png = dir / "shots" / "demo.png";
    EXPECT_NE(o.out.find("Screenshot: " + png.string()), std::string::npos) << o.out;
    std::ifstream in(png, std::ios::binary);
    // Zeroed so that a missing or too short file fails the comparison instead of reading leftover
    // memory. A PNG file starts with one non-text byte followed by the letters PNG, hence the
    // offset of 1.
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// Calls the client directly, because the fixture's Play would add --demo.
TEST_F(DriverTest, WithoutDemoTheGameStartsOnItsSignInScene) {
    client.SetServer("http://127.0.0.1:9"); // nothing listens: the sign-in screen needs no server to show
    // The update check finds no server and goes on to the game content.
    const Outcome o = client.Play("expect-shown LogScene 10\nexpect-hidden DemoScene\n");
    EXPECT_EQ(o.exitCode, 0) << o.err;
}

// Goes through the shell instead of ClientRun, so that each command line is exactly what is
// written here, incomplete ones included.
TEST_F(DriverTest, UnreadableScriptAndBadCommandLine) {
    // SDL's dummy video driver needs no display, and the quotes keep a binary path with spaces in
    // one piece.
    const std::string base = "SDL_VIDEODRIVER=dummy '" + ClientRun::Binary() + "' ";
    auto exitOf = [](const std::string& command) {
        // std::system returns a wait status, not the exit code, so it has to be unpacked. An end
        // by signal becomes -1, which no exit code can equal.
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exitOf(base + "--headless --script /nonexistent/script.txt"), 2);
    EXPECT_EQ(exitOf(base + "--headless"), 2);
    EXPECT_EQ(exitOf(base + "--headless --script x --time-scale 10"), 2); // no origin given
    EXPECT_NE(exitOf(base + "--headless --script x --time-scale -1 --time-origin 0"), 0);
    // An empty but readable script leaves the server address as the only thing to refuse. The rows
    // are a wrong scheme, no scheme, no host with and without a path, and a space in the host.
    for (const char* server : {"ftp://host/", "127.0.0.1:8787", "http://", "http:///path", "http://a b/"}) {
        EXPECT_EQ(exitOf(base + "--headless --script /dev/null --server '" + server + "'"), 2) << server;
    }
}

} // namespace
} // namespace pixora
