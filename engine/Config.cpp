/*
 * Answers typed settings by dotted path, first from the environment map and then from a stack of
 * parsed TOML layers searched from the back. Loading goes through ParseLayer, which yields a whole
 * layer or none, so a file that does not parse leaves the stack as it was. Get skips a value of
 * the wrong type with one log line, so the search falls through to lower layers and at last to the
 * caller's fallback. GetSecret walks the same layers but takes values only from those marked user.
 */
#include "engine/Config.h"

#include "engine/AsciiCase.h"
#include "engine/Log.h"
#include "engine/TomlLeaves.h"
#include "engine/prefs/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <toml++/toml.h>

extern char** environ;

namespace pixora {
namespace {

constexpr size_t maxFileBytes = 4 * 1024 * 1024;

// Case is ignored but blanks are not trimmed: "Yes" gives true, " yes" gives nothing.
std::optional<bool> ParseBool(std::string_view text) {
    std::string value = AsciiLowered(text);
    if (value == "true" || value == "1" || value == "yes" || value == "on")
        return true;
    if (value == "false" || value == "0" || value == "no" || value == "off")
        return false;
    return std::nullopt;
}

template <typename T> std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12px" stops at the p and is refused, as is "1.5" when
    // T is a whole number. Overflow comes back as an error code, so it is refused too rather than
    // clamped.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars accepts "inf" and "nan" for floating types, so they have to be filtered out
        // here.
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return value;
}

} // namespace

// One parsed source. The user flag decides whether secrets may come from it and keeps parse errors
// from quoting its text; content marks the one layer that SetContentText replaces.
struct Config::Layer {
    toml::table table;
    std::string source;
    bool user = false;
    bool content = false;
};

namespace {

std::string_view KindName(int kind) {
    // Indexed by Config::Kind cast to int, so the order here must follow that enum.
    static constexpr std::string_view names[] = {"text", "whole number", "number", "true or false"};
    return names[kind];
}

} // namespace

bool Config::AddDefaultsFile(const std::filesystem::path& file) {
    return AddFile(file, false);
}

bool Config::AddUserFile(const std::filesystem::path& file) {
    return AddFile(file, true);
}

bool Config::AddFile(const std::filesystem::path& file, bool userLayer) {
    auto read = AtomicFile::Read(file, maxFileBytes);
    // A user file is optional, so its absence is silent; a missing defaults file goes on to the
    // warning below.
    if (read.status == AtomicFile::ReadStatus::Missing && userLayer)
        return false;
    if (read.status != AtomicFile::ReadStatus::Ok) {
        Log::Warning("Config: cannot read " + file.string() + " (" + read.error +
                     "); its settings are not used");
        return false;
    }
    return AddText(read.bytes, file.string(), userLayer);
}

std::shared_ptr<Config::Layer> Config::ParseLayer(std::string_view toml, std::string_view sourceName,
                                                  bool userLayer) {
    auto layer = std::make_shared<Layer>();
    layer->source = std::string(sourceName);
    layer->user = userLayer;
    try {
        layer->table = toml::parse(toml, sourceName);
    } catch (const toml::parse_error& error) {
        const auto& begin = error.source().begin;
        // A user file may hold secrets: name only the place of the fault there,
        // since the parser's description can quote the text.
        std::string where =
            " (line " + std::to_string(begin.line) + ", column " + std::to_string(begin.column) + ")";
        std::string what = userLayer ? std::string() : ": " + std::string(error.description());
        Log::Warning("Config: " + layer->source + " is not valid TOML" + where + what +
                     "; its settings are not used");
        return nullptr;
    }
    return layer;
}

bool Config::AddText(std::string_view toml, std::string_view sourceName, bool userLayer) {
    std::shared_ptr<Layer> layer = ParseLayer(toml, sourceName, userLayer);
    if (!layer)
        return false;
    // The back of the list has the highest priority, because Get and GetSecret walk it in reverse.
    // Files must therefore be added from the weakest to the strongest.
    layers.push_back(std::move(layer));
    return true;
}

// The new text is parsed before the old content layer is erased, so invalid text returns false and
// leaves the previous content in force. Empty text just removes the content layer and counts as
// success.
bool Config::SetContentText(std::string_view toml, std::string_view sourceName) {
    std::shared_ptr<Layer> layer;
    if (!toml.empty()) {
        layer = ParseLayer(toml, sourceName, false);
        if (!layer)
            return false;
        layer->content = true;
    }
    std::erase_if(layers, [](const auto& l) { return l->content; });
    if (layer) {
        // Content goes just below the first user layer, so it overrides the defaults but not the
        // user: defaults, user becomes defaults, content, user. Without a user layer the search
        // returns end() and content goes on top.
        auto firstUser = std::find_if(layers.begin(), layers.end(), [](const auto& l) { return l->user; });
        layers.insert(firstUser, std::move(layer));
    }
    return true;
}

bool Config::Has(std::string_view path) const {
    // Only presence counts here, not type: a setting with an unusable value makes Has return true
    // while the getters still skip it.
    if (environment.find(EnvironmentName(path)) != environment.end())
        return true;
    for (const auto& layer : layers) {
        if (toml::at_path(layer->table, path))
            return true;
    }
    return false;
}

void Config::LogOnce(const std::string& key, const std::string& line) const {
    // insert reports true only for a key not seen before, so a setting read every frame does not
    // flood the log.
    if (logged.insert(key).second)
        Log::Warning(line);
}

template <typename T> T Config::Get(std::string_view path, Kind kind, T fallback) const {
    std::string envName = EnvironmentName(path);
    // A valid variable beats every layer. An invalid one is logged and the search goes on in the
    // files, so a mistyped number does not hide a good value there. Text is taken as it is, even
    // when empty.
    if (auto it = environment.find(envName); it != environment.end()) {
        std::optional<T> value;
        if constexpr (std::is_same_v<T, std::string>)
            value = it->second;
        else if constexpr (std::is_same_v<T, bool>)
            value = ParseBool(it->second);
        else
            value = ParseNumber<T>(it->second);
        if (value)
            return *value;
        LogOnce("env " + envName + " " + std::string(KindName(int(kind))),
                "Config: " + envName + " is not a valid " + std::string(KindName(int(kind))) +
                    "; it is ignored");
    }
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        toml::node_view<const toml::node> node = toml::at_path((*layer)->table, path);
        if (!node)
            continue;
        std::optional<T> value;
        if constexpr (std::is_same_v<T, std::string>) {
            if (node.is_string())
                value = node.value_exact<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            value = node.value_exact<bool>();
        } else if constexpr (std::is_same_v<T, int64_t>) {
            // value_exact does no conversion, so 3.0 in a file is not accepted as a whole number.
            value = node.value_exact<int64_t>();
        } else {
            // Whole numbers are accepted where a double is wanted, so a file may say 2 instead of
            // 2.0. TOML also allows inf and nan, which are refused as in ParseNumber.
            if (node.is_integer())
                value = static_cast<double>(*node.value_exact<int64_t>());
            else if (auto number = node.value_exact<double>(); number && std::isfinite(*number))
                value = number;
        }
        if (value)
            return *value;
        LogOnce((*layer)->source + " " + std::string(path) + " " + std::string(KindName(int(kind))),
                "Config: " + std::string(path) + " in " + (*layer)->source + " is not a valid " +
                    std::string(KindName(int(kind))) + "; it is ignored");
    }
    // The kind is part of the key, so a path read both as text and as a number can log one line
    // for each.
    LogOnce("missing " + std::string(path) + " " + std::string(KindName(int(kind))),
            "Config: no usable setting " + std::string(path) + "; using the built-in value");
    return fallback;
}

std::string Config::GetString(std::string_view path, std::string_view fallback) const {
    return Get<std::string>(path, Kind::String, std::string(fallback));
}

int64_t Config::GetInt(std::string_view path, int64_t fallback) const {
    return Get<int64_t>(path, Kind::Int, fallback);
}

double Config::GetDouble(std::string_view path, double fallback) const {
    return Get<double>(path, Kind::Double, fallback);
}

bool Config::GetBool(std::string_view path, bool fallback) const {
    return Get<bool>(path, Kind::Bool, fallback);
}

void Config::WarnUnknownUserKeys(std::span<const std::string_view> alsoKnown) const {
    for (const auto& layer : layers) {
        if (!layer->user)
            continue;
        for (const std::string& key : TomlLeaves(layer->table)) {
            // A user key is known when the caller lists it or when a layer not marked user has it.
            // Call this after the defaults and content are loaded, or valid keys will be reported
            // as unknown.
            const bool known = std::find(alsoKnown.begin(), alsoKnown.end(), key) != alsoKnown.end() ||
                               std::any_of(layers.begin(), layers.end(), [&key](const auto& other) {
                                   return !other->user && toml::at_path(other->table, key);
                               });
            if (!known)
                Log::Warning("Config: unknown setting " + key + " in " + layer->source + " is ignored");
        }
    }
}

std::optional<std::string> Config::GetSecret(std::string_view path) const {
    std::string envName = EnvironmentName(path);
    // Unlike in Get, an empty variable counts as unset here, so the user's file can still supply
    // the secret.
    if (auto it = environment.find(envName); it != environment.end() && !it->second.empty())
        return it->second;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        toml::node_view<const toml::node> node = toml::at_path((*layer)->table, path);
        if (!node)
            continue;
        // The refused layer is skipped rather than ending the search, so a user layer further down
        // can still answer.
        if (!(*layer)->user) {
            LogOnce("secret " + std::string(path),
                    "Config: " + std::string(path) + " in " + (*layer)->source +
                        " is ignored: secrets come from the environment or the "
                        "user's file only");
            continue;
        }
        // The log line for a wrong type names the path and source but not the value, which could
        // be the secret itself.
        if (auto value = node.value_exact<std::string>())
            return value;
        LogOnce((*layer)->source + " " + std::string(path), "Config: " + std::string(path) + " in " +
                                                                (*layer)->source +
                                                                " is not a valid text; it is ignored");
    }
    return std::nullopt;
}

// For example "net.base-url" becomes PIXORA_NET_BASE_URL. Dots and dashes both turn into
// underscores, so paths that differ only in those share one variable.
std::string Config::EnvironmentName(std::string_view path) {
    std::string name = "PIXORA_";
    for (char c : path) {
        if (c == '.' || c == '-')
            name += '_';
        else
            name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return name;
}

Config::Environment Config::ProcessEnvironment() {
    Environment env;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        // The 7 is the length of "PIXORA_"; it has to change together with that prefix and the one
        // in EnvironmentName.
        if (equals == std::string_view::npos || text.substr(0, 7) != "PIXORA_")
            continue;
        // The split is at the first equals sign, so a value may contain more of them.
        env.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return env;
}

std::filesystem::path Config::DefaultUserFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "pixora" / "client.toml";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".config" / "pixora" / "client.toml";
    // With neither variable usable the path is empty, so callers must be ready for that; the
    // password database is not consulted, as it is for the data directory.
    return {};
}

} // namespace pixora
