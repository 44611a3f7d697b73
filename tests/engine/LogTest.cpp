/*
 * Checks what leaves the log: secrets masked in text, lines kept in size-limited files, and lines
 * shown on standard error. Redaction is tried first as a plain string function and then through a
 * capturing sink, while the file and terminal sinks are written to directly. The file test works
 * under a scratch directory and reads the results back from disk. The terminal tests redirect the
 * process's standard error, and one also changes an environment variable, so both must be put back
 * before the test ends.
 */
#include "engine/Log.h"
#include "engine/FileLogSink.h"
#include "tests/engine/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pixora {
namespace {

TEST(LogTest, RedactsSecretsInEveryForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Each row pins where a secret ends or what must stay. An escaped quote does not close a JSON
    // value but the quote after an escaped backslash does, a header value stops at the carriage
    // return, and keys that merely contain "token" are left alone.
    const Case cases[] = {
        {R"({"username":"ann","password":"hunter22"})", R"({"username":"ann","password":"***"})"},
        {R"({"token": "abc.def", "id": 3})", R"({"token": "***", "id": 3})"},
        {R"({"new_password":"x","confirm_new_password":"y"})",
         R"({"new_password":"***","confirm_new_password":"***"})"},
        {"Authorization: Bearer abc123", "Authorization: ***"},
        {R"(headers {"Authorization":"Bearer abc123"})", R"(headers {"Authorization":"***"})"},
        {"GET https://chat.example/bot123:AAx/sendMessage", "GET https://chat.example/bot***/sendMessage"},
        {"login?username=ann&password=secret&x=1", "login?username=ann&password=***&x=1"},
        {"POST https://chat.example/bot1:A/sendMessage?chat_id=-100123&text=hi",
         "POST https://chat.example/bot***/sendMessage?chat_id=***&text=hi"},
        {R"({"user_token_count":5,"tokens":"a"})", R"({"user_token_count":5,"tokens":"a"})"},
        {R"({"password":"a\"b","x":1})", R"({"password":"***","x":1})"},
        {R"({"password":"a\\","token":"t"})", R"({"password":"***","token":"***"})"},
        // Markers in any case, several to a line, with an empty value before another, at the very end.
        {"authorization: bearer abc\r\nX: 1", "authorization: ***\r\nX: 1"},
        {"a Bearer t1, b BEARER t2", "a Bearer ***, b BEARER ***"},
        {"Bearer  Bearer abc", "Bearer  Bearer ***"},
        {"Bearer authorization: s3cret", "Bearer *** ***"},
        {"ends with Bearer ", "ends with Bearer "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::Redact(c.in), c.out) << c.in;
    }
}

TEST(LogTest, CaptureSeesRedactedLinesOnly) {
    ScopedLogCapture capture;
    Log::Info(R"(Response: {"token":"s3cr3t"})");
    EXPECT_TRUE(capture.Sink().Contains(R"("token":"***")"));
    // The masked form alone would not prove that the raw value is missing from the rest of the
    // line.
    EXPECT_FALSE(capture.Sink().Contains("s3cr3t"));
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file holds every line with its time and level; past the cap the file
// moves to .1 (and .1 to .2 ...), the oldest beyond `keep` is dropped, and no
// file ever passes the cap.
TEST(FileLogSinkTest, KeepsEveryLineUnderTheCapAndRotates) {
    ScratchDirectory dir;
    const std::filesystem::path path = dir / "logs" / "pixora.log";
    {
        // The cap is 200 bytes with two older files kept. The twenty short lines take about 800
        // bytes, more than three files can hold, so the earliest must go. The block ends the sink
        // before anything is read back.
        FileLogSink sink(path, 200, 2);
        ASSERT_TRUE(sink.Open());
        for (int i = 0; i < 20; ++i)
            sink.Write(i % 2 ? LogLevel::Warning : LogLevel::Info, "line " + std::to_string(i));
        // Longer than the cap by itself, so it can only pass the size check below if it is
        // shortened.
        sink.Write(LogLevel::Info, std::string(500, 'x'));
    }
    std::string current = Slurp(path);
    EXPECT_NE(current.find("info: xxx"), std::string::npos) << current;
    for (const auto& file :
         {path, std::filesystem::path(path.string() + ".1"), std::filesystem::path(path.string() + ".2")}) {
        // Stops here when a file is absent, since file_size would throw.
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_LE(std::filesystem::file_size(file), 200u) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".3"));
    const std::string older = Slurp(path.string() + ".1") + Slurp(path.string() + ".2");
    EXPECT_NE(older.find("warning: line 19"), std::string::npos) << older;
    EXPECT_EQ(older.find("line 0\n"), std::string::npos) << "the oldest file was dropped";
    // A line reads "2026-12-24T22:30:01.123Z info: ...".
    EXPECT_EQ(current[4], '-');
    // Date, T, time and milliseconds fill indexes 0 to 22, which puts the Z at 23.
    EXPECT_EQ(current[23], 'Z');
}

// The terminal sink shows notices, warnings and errors only when asked to.
TEST(FileLogSinkTest, TerminalSinkFiltersByLevel) {
    testing::internal::CaptureStderr();
    StderrLogSink terminal(LogLevel::Notice);
    terminal.Write(LogLevel::Info, "Sync Data Json: {}");
    terminal.Write(LogLevel::Notice, "Pixora started");
    terminal.Write(LogLevel::Warning, "slow");
    const std::string shown = testing::internal::GetCapturedStderr();
    // A notice appears without its level name, a warning with it.
    EXPECT_EQ(shown, "Pixora started\nwarning: slow\n");
}

// Under systemd, standard error is the journal: every line carries its priority.
TEST(FileLogSinkTest, TerminalSinkWritesPrioritiesWhenStderrIsTheJournal) {
    EXPECT_FALSE(StderrLogSink::StderrIsJournal()) << "JOURNAL_STREAM must name stderr's own file";
    // Capturing must come before fstat, because it points descriptor 2 at another file, whose
    // device and inode are the ones to compare.
    testing::internal::CaptureStderr();
    struct stat info {};
    ASSERT_EQ(fstat(STDERR_FILENO, &info), 0);
    const std::string stream = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    setenv("JOURNAL_STREAM", stream.c_str(), 1);
    const bool journal = StderrLogSink::StderrIsJournal();
    setenv("JOURNAL_STREAM", "1:2", 1);
    const bool other = StderrLogSink::StderrIsJournal();
    // The variable belongs to the whole process and would otherwise reach later tests.
    unsetenv("JOURNAL_STREAM");
    StderrLogSink terminal(LogLevel::Info, journal);
    terminal.Write(LogLevel::Info, "listening");
    terminal.Write(LogLevel::Notice, "started");
    terminal.Write(LogLevel::Warning, "slow");
    terminal.Write(LogLevel::Error, "cannot open the database");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(journal);
    EXPECT_FALSE(other);
    // The digits are syslog priorities, where a lower number is more severe.
    EXPECT_EQ(shown, "<6>listening\n<5>started\n<4>warning: slow\n<3>error: cannot open the database\n");
}

} // namespace
} // namespace pixora
