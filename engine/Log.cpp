#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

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

bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsSecretKey(std::string_view key) {
    return std::any_of(secretKeys.begin(), secretKeys.end(), [&](std::string_view k) { return k == key; });
}

// Skips a JSON string starting at the quote at i; returns the index after it.
size_t SkipJsonString(std::string_view s, size_t i) {
    ++i;
    while (i < s.size() && s[i] != '"') {
        i += (s[i] == '\\') ? 2 : 1;
    }
    return std::min(i + 1, s.size());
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

// Replaces what follows a marker up to a stop character.
std::string RedactAfter(std::string s, std::string_view marker, std::string_view stops, bool caseless) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = std::string::npos;
        for (size_t k = pos; k + marker.size() <= s.size(); ++k) {
            std::string_view window(s.data() + k, marker.size());
            if (caseless ? EqualsNoCase(window, marker) : window == marker) {
                at = k;
                break;
            }
        }
        if (at == std::string::npos)
            break;
        size_t begin = at + marker.size();
        size_t end = begin;
        while (end < s.size() && stops.find(s[end]) == std::string_view::npos)
            ++end;
        if (end > begin && s.compare(begin, end - begin, "***") != 0) {
            s.replace(begin, end - begin, "***");
        }
        pos = begin + 3;
    }
    return s;
}

} // namespace

std::string Log::Redact(std::string_view line) {
    std::string s = RedactKeyValues(line);
    s = RedactAfter(std::move(s), "Bearer ", " \"',}\r\n", true);
    s = RedactAfter(std::move(s), "Authorization: ", "\r\n", true);
    s = RedactAfter(std::move(s), "/bot", "/ ?\"\r\n", false);
    return s;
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

void StderrLogSink::Write(LogLevel level, std::string_view line) {
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

FileLogSink::FileLogSink(const std::string& path) : file(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file)
        std::fclose(file);
}

void FileLogSink::Write(LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    if (!file)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

void CaptureLogSink::Write(LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
}

std::vector<std::string> CaptureLogSink::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

bool CaptureLogSink::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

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
        std::erase_if(state.sinks, [](const auto& s) { return dynamic_cast<StderrLogSink*>(s.get()) != nullptr; });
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
