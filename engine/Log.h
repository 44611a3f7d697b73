#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// Notice: a key line that the player's terminal shows with the warnings and
// errors (the program's start, the window, where screenshots and the log go).
enum class LogLevel { Info, Notice, Warning, Error };

// Receives every log line after redaction.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// The one engine log. Every line passes through Redact before any sink sees it,
// so a token, password or bot token never reaches stderr, a file or a test.
class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Notice(std::string_view line) { Write(LogLevel::Notice, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Drops every sink, stderr included (tests install their own).
    static void ClearSinks();

    // Replaces secret values in a line with "***": JSON or form values of the
    // keys token, password, new_password, confirm_new_password, mail_password,
    // bot_token, chat_id;
    // the value of an Authorization header; bearer tokens; chat-bot tokens
    // inside an address (".../bot<token>/...").
    static std::string Redact(std::string_view line);
};

// Writes lines of at least the given level to standard error. When standard
// error is the journal (systemd sets JOURNAL_STREAM to its device and inode),
// each line starts with its syslog priority ("<3>" error, "<4>" warning,
// "<5>" notice, "<6>" info), so `journalctl -p err` finds the errors.
class StderrLogSink : public LogSink {
public:
    explicit StderrLogSink(LogLevel minimum = LogLevel::Info, bool journal = StderrIsJournal())
        : minimum(minimum), journal(journal) {}
    void Write(LogLevel level, std::string_view line) override;
    // Lines below `level` are left out from now on (a settings reload).
    void SetMinimum(LogLevel level) { minimum = level; }

    // The line as written, without its newline.
    static std::string Format(LogLevel level, std::string_view line, bool journal);
    // Whether JOURNAL_STREAM names the file standard error is open on.
    static bool StderrIsJournal();

private:
    std::atomic<LogLevel> minimum;
    bool journal;
};

// Keeps lines in memory for tests and the headless driver's expect-log.
class CaptureLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// Installs a capture sink for the lifetime of the guard (and removes stderr
// output while it lives when quiet is set).
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(bool quiet = true);
    ~ScopedLogCapture();
    CaptureLogSink& Sink() { return *sink; }

private:
    std::shared_ptr<CaptureLogSink> sink;
    bool quiet;
};

} // namespace pixora
