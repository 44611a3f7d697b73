#include "engine/Log.h"

#include "engine/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pixora {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<StderrLogSink>()};
    int quietDepth = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

// chat_id: the report channel's chat is a secret like its bot token; it rides
// in the query of the chat-bot address, which request debug lines show.
constexpr std::array<std::string_view, 7> secretKeys = {
    "token", "password", "new_password", "confirm_new_password", "mail_password", "bot_token", "chat_id"};

// ASCII only: keys and markers are ASCII, and the C locale calls cost a
// function call per byte of megabyte lines.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSecretKey(std::string_view key) {
    return std::any_of(secretKeys.begin(), secretKeys.end(), [&](std::string_view k) { return k == key; });
}

// Skips a JSON string starting at the quote at i; returns the index after it
// (the end of the text when it is not closed). A quote ends the string unless
// an odd number of backslashes precedes it; long strings (a map) are crossed
// with memchr.
size_t SkipJsonString(std::string_view s, size_t i) {
    ++i;
    while (i < s.size()) {
        const void* found = std::memchr(s.data() + i, '"', s.size() - i);
        if (!found)
            return s.size();
        size_t quote = static_cast<size_t>(static_cast<const char*>(found) - s.data());
        size_t backslashes = 0;
        while (quote - backslashes > i && s[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        i = quote + 1;
    }
    return s.size();
}

// "key": "value" and "key":value (JSON), key=value (forms and queries).
std::string RedactKeyValues(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        char c = in[i];
        if (c == '"') {
            size_t end = SkipJsonString(in, i);
            std::string_view key = in.substr(i + 1, end - i - 2 < in.size() ? end - i - 2 : 0);
            out.append(in.substr(i, end - i));
            i = end;
            size_t j = i;
            while (j < in.size() && in[j] == ' ')
                ++j;
            if ((IsSecretKey(key) || EqualsNoCase(key, "Authorization")) && j < in.size() && in[j] == ':') {
                ++j;
                while (j < in.size() && in[j] == ' ')
                    ++j;
                out.append(in.substr(i, j - i));
                if (j < in.size() && in[j] == '"') {
                    out.append("\"***\"");
                    i = SkipJsonString(in, j);
                } else {
                    out.append("***");
                    while (j < in.size() && in[j] != ',' && in[j] != '}' && in[j] != ' ')
                        ++j;
                    i = j;
                }
            }
            continue;
        }
        if (IsKeyChar(c) && (i == 0 || !IsKeyChar(in[i - 1]))) {
            size_t j = i;
            while (j < in.size() && IsKeyChar(in[j]))
                ++j;
            std::string_view word = in.substr(i, j - i);
            out.append(word);
            i = j;
            if (j < in.size() && in[j] == '=' && IsSecretKey(word)) {
                out.append("=***");
                ++j;
                while (j < in.size() && in[j] != '&' && in[j] != ' ' && in[j] != '"' && in[j] != '\n')
                    ++j;
                i = j;
            }
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// A text after which a secret follows, up to one of the stop characters.
struct SecretMarker {
    std::string_view text; // lower case when caseless
    std::string_view stops;
    bool caseless;
};

constexpr std::array<SecretMarker, 3> secretMarkers = {{
    {"bearer ", " \"',}\r\n", true},
    {"authorization: ", "\r\n", true},
    {"/bot", "/ ?\"\r\n", false},
}};

// Replaces the value after every marker with "***". All values are found in
// the same text first and hidden together, so hiding one value can never
// break the marker of another ("Bearer authorization: x"). Markers are found
// with a plain substring search (on a lower-cased copy where case does not
// matter), so a megabyte line costs a few passes of memchr.
std::string HideMarkedValues(std::string_view s) {
    std::string lowered = AsciiLowered(s);
    std::vector<std::pair<size_t, size_t>> spans;
    for (const SecretMarker& m : secretMarkers) {
        std::string_view hay = m.caseless ? std::string_view(lowered) : s;
        for (size_t at = hay.find(m.text); at != std::string_view::npos; at = hay.find(m.text, at + 1)) {
            size_t begin = at + m.text.size();
            size_t end = std::min(s.find_first_of(m.stops, begin), s.size());
            if (end > begin)
                spans.emplace_back(begin, end);
        }
    }
    if (spans.empty())
        return std::string(s);
    std::sort(spans.begin(), spans.end());
    std::string out;
    out.reserve(s.size());
    size_t copied = 0; // s[0, copied) is in out already
    for (size_t i = 0; i < spans.size();) {
        size_t begin = spans[i].first;
        size_t end = spans[i].second;
        for (++i; i < spans.size() && spans[i].first <= end; ++i)
            end = std::max(end, spans[i].second);
        out.append(s.substr(copied, begin - copied));
        out.append("***");
        copied = end;
    }
    out.append(s.substr(copied));
    return out;
}

} // namespace

std::string Log::Redact(std::string_view line) {
    return HideMarkedValues(RedactKeyValues(line));
}

void Log::Write(LogLevel level, std::string_view line) {
    std::string clean = Redact(line);
    auto& state = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(state.mutex);
        sinks = state.sinks;
    }
    for (auto& sink : sinks)
        sink->Write(level, clean);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, sink);
}

void Log::ClearSinks() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.clear();
}

std::string StderrLogSink::Format(LogLevel level, std::string_view line, bool journal) {
    std::string out;
    if (journal) {
        static constexpr std::array<std::string_view, 4> priorities = {"<6>", "<5>", "<4>", "<3>"};
        out += priorities[static_cast<size_t>(level)];
    }
    out += level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    out += line;
    return out;
}

bool StderrLogSink::StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat info {};
    if (!stream || fstat(STDERR_FILENO, &info) != 0)
        return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2)
        return false;
    return device == static_cast<unsigned long long>(info.st_dev) &&
           inode == static_cast<unsigned long long>(info.st_ino);
}

void StderrLogSink::Write(LogLevel level, std::string_view line) {
    if (level < minimum)
        return;
    const std::string text = Format(level, line, journal);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CaptureLogSink::Write(LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
}

std::vector<std::string> CaptureLogSink::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

bool CaptureLogSink::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

size_t CaptureLogSink::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

ScopedLogCapture::ScopedLogCapture(bool quiet) : sink(std::make_shared<CaptureLogSink>()), quiet(quiet) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (quiet) {
        ++state.quietDepth;
        std::erase_if(state.sinks,
                      [](const auto& s) { return dynamic_cast<StderrLogSink*>(s.get()) != nullptr; });
    }
    state.sinks.push_back(sink);
}

ScopedLogCapture::~ScopedLogCapture() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.sinks, std::static_pointer_cast<LogSink>(sink));
    if (quiet && --state.quietDepth == 0)
        state.sinks.push_back(std::make_shared<StderrLogSink>());
}

} // namespace pixora
