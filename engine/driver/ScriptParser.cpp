/*
 * Turns script text into commands and numbers into seconds. Parse cuts the script at newlines,
 * skips blank and # lines, and hands each remaining line to Tokenize, whose first word becomes the
 * verb and the rest its arguments. The first unreadable line ends the parse. Join glues arguments
 * back into one string. No state is kept between calls.
 */
#include "engine/driver/ScriptParser.h"

#include "engine/TrimSpace.h"

#include <charconv>
#include <cmath>

namespace pixora {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Indexes args, which excludes the verb: with args a, b, c, Join(1) gives "b c". A first at or
// past the end gives an empty string.
std::string ScriptCommand::Join(size_t first) const {
    std::string out;
    for (size_t i = first; i < args.size(); ++i) {
        if (i > first) {
            out += ' ';
        }
        out += args[i];
    }
    return out;
}

std::vector<std::string> ScriptParser::Tokenize(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::string word;
        // A quote opens a quoted word only at the start of a word; inside a bare word it is an
        // ordinary character. An empty pair "" yields an empty word, so an empty argument can be
        // written.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // Other backslashes stay as written, so "a\n" keeps both characters. The bounds
                // check stops a backslash at the line's end from reading past it.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                if (error) {
                    *error = "unclosed quote";
                }
                return {};
            }
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

ScriptParser::Result ScriptParser::Parse(std::string_view script) {
    Result result;
    int number = 0;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t end = script.find('\n', start);
        const std::string_view raw =
            script.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // One past the size ends the loop after the last line. For "a\nb" (size 3) start goes 0,
        // 2, 4.
        start = end == std::string_view::npos ? script.size() + 1 : end + 1;
        // Counted before skipping, so blank and comment lines keep reported numbers in step with
        // the script.
        ++number;
        const std::string_view line = TrimSpace(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::string error;
        std::vector<std::string> words = Tokenize(line, &error);
        if (!error.empty()) {
            result.error = error;
            result.errorLine = number;
            return result;
        }
        ScriptCommand command;
        command.line = number;
        command.source = std::string(line);
        command.verb = words.front();
        command.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
        result.commands.push_back(std::move(command));
    }
    return result;
}

std::optional<double> ScriptParser::ParseSeconds(std::string_view word) {
    double value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // The whole word must be consumed, so "2.5" passes and "2s" fails. from_chars also accepts
    // "inf" and "nan", hence the finite check.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace pixora
