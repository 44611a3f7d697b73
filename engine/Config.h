#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixora {

// The client's settings, read by dotted path ("server.base_url", "texts.popup_ok").
// Layers, lowest first: the default files of the repository (config/*.toml),
// the user's file, then PIXORA_* environment variables (PIXORA_SERVER_BASE_URL
// for server.base_url). A layer whose value is missing or of the wrong type is
// skipped, with one log line per bad value; when no layer has a usable value
// the caller's fallback is used. Values are never written to the log.
class Config {
public:
    using Environment = std::map<std::string, std::string, std::less<>>;

    // A missing or broken default file is logged and contributes nothing.
    bool AddDefaultsFile(const std::filesystem::path& file);
    // A missing user file is normal and silent; a broken one is logged.
    bool AddUserFile(const std::filesystem::path& file);
    // A layer from text; user layers may hold secrets, defaults may not.
    bool AddText(std::string_view toml, std::string_view sourceName, bool userLayer);
    void SetEnvironment(Environment env) { environment = std::move(env); }
    // The installed content's data (texts, colours, sound settings): a layer
    // above the default files and below the user's file and the environment.
    // Replaces the previous content layer; empty text only removes it. Text
    // that is not valid TOML is logged and leaves the old layer in place.
    bool SetContentText(std::string_view toml, std::string_view sourceName);

    bool Has(std::string_view path) const;
    std::string GetString(std::string_view path, std::string_view fallback = {}) const;
    int64_t GetInt(std::string_view path, int64_t fallback = 0) const;
    // Integers are accepted where a number is asked for.
    double GetDouble(std::string_view path, double fallback = 0.0) const;
    bool GetBool(std::string_view path, bool fallback = false) const;
    // A secret (report channel, mail relay) comes only from the environment or
    // a user layer; one found in a default file is ignored with a log line.
    std::optional<std::string> GetSecret(std::string_view path) const;

    // Logs a warning for every key of a user layer that no default layer has
    // and that is not among `alsoKnown` (the secrets, which defaults never
    // hold), naming the key and the file but never its value: a typo in a
    // user's file is never silently ignored.
    void WarnUnknownUserKeys(std::span<const std::string_view> alsoKnown) const;

    // "PIXORA_" + the path in capitals with '.' and '-' as '_'.
    static std::string EnvironmentName(std::string_view path);
    // Every PIXORA_* variable of this process.
    static Environment ProcessEnvironment();
    // $XDG_CONFIG_HOME/pixora/client.toml, else ~/.config/pixora/client.toml.
    static std::filesystem::path DefaultUserFile();

private:
    struct Layer;
    enum class Kind { String, Int, Double, Bool };
    template <typename T> T Get(std::string_view path, Kind kind, T fallback) const;
    bool AddFile(const std::filesystem::path& file, bool userLayer);
    std::shared_ptr<Layer> ParseLayer(std::string_view toml, std::string_view sourceName, bool userLayer);
    void LogOnce(const std::string& key, const std::string& line) const;

    std::vector<std::shared_ptr<const Layer>> layers; // lowest first
    Environment environment;
    mutable std::set<std::string, std::less<>> logged;
};

} // namespace pixora
