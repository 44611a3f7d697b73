/*
 * Exercises the application object through its public calls, from version and address checks to
 * listeners and the data directory. Tests of state and notification drive a FakeApplication, which
 * records opened addresses and lets the test raise focus and pause changes. Where a real effect is
 * needed, an Application is built on a ScratchDirectory, so processes and directories it makes
 * stay inside the test. ScopedEnv and ScopedLogCapture must be declared before the calls they are
 * meant to influence or record.
 */
#include "engine/Application.h"
#include "ScratchDirectory.h"
#include "engine/Log.h"
#include "tests/support/FakeApplication.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace pixora {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, VersionFollowsTheProjectVersion) {
    // The path is relative, so an empty read is taken as the wrong working directory and skips the
    // test instead of failing it.
    std::string cmake = ScratchDirectory::ReadAll("CMakeLists.txt");
    if (cmake.empty())
        GTEST_SKIP() << "run from the source root (ctest does)";
    const std::string marker = "project(pixora VERSION ";
    size_t at = cmake.find(marker);
    ASSERT_NE(at, std::string::npos);
    at += marker.size();
    // The version ends at the first character that is neither digit nor dot: "1.2.3 LANGUAGES"
    // would yield "1.2.3".
    EXPECT_EQ(cmake.substr(at, cmake.find_first_not_of("0123456789.", at) - at), Application::version);
}

TEST(ApplicationTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://pixora.example/terms", true},
        {"HTTP://pixora.example", true},
        {"mailto:support@pixora.example?subject=a%20b&body=c", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://a.example/ b", false},
        {"https://a.example/\nb", false},
        {"", false},
    };
    // Declared outside the loop so that refusals add up over all rows: the eight rows marked false
    // give the eight lines counted at the end.
    ScopedLogCapture capture;
    for (const auto& c : cases) {
        // A new instance for each row keeps the recorded list at zero or one entry.
        FakeApplication app;
        EXPECT_EQ(app.OpenURL(c.url), c.openable) << c.url;
        EXPECT_EQ(app.OpenedUrls().size(), c.openable ? 1u : 0u) << c.url;
    }
    // The prefix comes on top of maxUrlBytes characters, so the length is over the limit whatever
    // its value.
    EXPECT_FALSE(
        Application::IsOpenableUrl("https://a.example/" + std::string(Application::maxUrlBytes, 'x')));
    EXPECT_EQ(capture.Sink().Count("refused to open"), 8u);
}

TEST(ApplicationTest, DesktopHandsTheAddressToXdgOpenAsOneArgument) {
    ScratchDirectory dir;
    fs::path out = dir / "argv.txt";
    fs::path opener = dir / "xdg-open";
    // A stand-in handler that records the arguments it was given.
    ScratchDirectory::WriteAll(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " + out.string() +
                                           ".part && /bin/mv " + out.string() + ".part " + out.string() +
                                           "\n");
    // Without the execute bit the script could not be started as a program.
    fs::permissions(opener, fs::perms::owner_all);
    // PATH holds only the scratch directory, so a real xdg-open on the machine cannot be picked
    // up. That is also why the script calls mv by its full path.
    ScopedEnv path("PATH", dir.Path().c_str());
    ScopedLogCapture capture;
    Application app(dir.Path());
    const std::string url = "https://a.example/?q=$(touch${IFS}pwned);x=`id`&y='1'|z";
    ASSERT_TRUE(app.OpenURL(url));
    // The handler runs as a separate process, so its output is polled for up to 5 seconds (500
    // times 10 ms). The script renames a finished .part file, so an existing file is a complete
    // one.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count. A shell in between would have split or expanded the
    // address, and its touch command would have left the file looked for next.
    EXPECT_EQ(ScratchDirectory::ReadAll(out), "1|" + url + "|");
    EXPECT_FALSE(fs::exists("pwned"));

    // The directory named here was never created, so the search for the program finds nothing.
    ScopedEnv noOpener("PATH", (dir / "empty").c_str());
    EXPECT_FALSE(app.OpenURL(url));
    EXPECT_TRUE(capture.Sink().Contains("xdg-open is not installed"));
}

TEST(ApplicationTest, FocusAndPauseReachTheirListeners) {
    FakeApplication app;
    std::vector<std::string> calls;
    // Only this id is kept, because the pause listener stays registered to the end.
    auto focus = app.AddFocusListener([&](bool v) { calls.push_back(v ? "focus" : "blur"); });
    app.AddPauseListener([&](bool v) { calls.push_back(v ? "pause" : "resume"); });
    app.RaiseFocus(false);
    app.RaisePause(true);
    EXPECT_FALSE(app.HasFocus());
    EXPECT_TRUE(app.IsPaused());
    app.RemoveListener(focus);
    // No "focus" entry follows, yet HasFocus turns true: the state changes whether or not a
    // listener is left.
    app.RaiseFocus(true);
    app.RaisePause(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"blur", "pause", "resume"}));
    EXPECT_TRUE(app.HasFocus());
}

TEST(ApplicationTest, ListenersMayChangeTheListWhileNotified) {
    FakeApplication app;
    std::vector<std::string> calls;
    // Both ids are captured by reference, because the lambda needs values that are assigned only
    // after it has been created.
    Application::ListenerId second = 0;
    Application::ListenerId first = app.AddFocusListener([&](bool) {
        calls.push_back("first");
        app.RemoveListener(first);  // itself
        app.RemoveListener(second); // one not yet called
        app.AddFocusListener([&](bool) { calls.push_back("added"); });
    });
    second = app.AddFocusListener([&](bool) { calls.push_back("second"); });
    // Removal counts at once, so "second" is skipped in this round, while a listener added during
    // the round waits for the next one.
    app.RaiseFocus(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    app.RaiseFocus(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(ApplicationTest, PlatformQuitAndNames) {
    FakeApplication app;
    EXPECT_EQ(app.Platform(), RuntimePlatform::Desktop);
    EXPECT_FALSE(app.IsMobilePlatform());
    app.SetPlatform(RuntimePlatform::Android);
    EXPECT_TRUE(app.IsMobilePlatform());
    EXPECT_FALSE(app.QuitRequested());
    app.Quit();
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(ParseRuntimePlatform("iOS"), RuntimePlatform::IOS);
    EXPECT_EQ(ParseRuntimePlatform("desktop"), RuntimePlatform::Desktop);
    // A known name followed by more text is no match.
    EXPECT_EQ(ParseRuntimePlatform("androidx"), std::nullopt);
    EXPECT_EQ(RuntimePlatformName(RuntimePlatform::Android), "android");
}

TEST(ApplicationTest, DataDirectoryFollowsTheBaseDirectoryRules) {
    // A fixed HOME makes the fallback path predictable on any machine.
    ScopedEnv home("HOME", "/home/ann");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/ann");
        EXPECT_EQ(Application::DefaultDataDirectory(), fs::path("/data/ann/pixora"));
    }
    ScopedEnv relative("XDG_DATA_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(Application::DefaultDataDirectory(), fs::path("/home/ann/.local/share/pixora"));

    ScratchDirectory dir;
    // Two levels are missing here, so the parent has to be created as well.
    Application app(dir / "nested/pixora");
    ASSERT_TRUE(app.EnsureDataDirectory());
    struct stat info {};
    ASSERT_EQ(::stat(app.DataDirectory().c_str(), &info), 0);
    // The mask drops the file type bits; what remains must grant access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
} // namespace pixora
