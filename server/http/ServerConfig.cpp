/*
 * Builds a ServerConfig in layers: the defaults already in the structs, then the TOML file, then
 * the environment on top. Load parses the file and passes one ConfigReader through ReadServer and
 * ReadGame, which give it the path, target field and range of their settings. The reader collects
 * the first error and the final values as text; Load looks at the error only after everything has
 * been read. ChangedKeys compares those texts between two loads, and TakenOnReload tells which
 * keys a running server can adopt.
 */
#include "server/http/ServerConfig.h"

#include "engine/Config.h"
#include "engine/InstallPaths.h"
#include "engine/Log.h"
#include "engine/TomlLeaves.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

namespace pixora::server {
namespace {

// Reads the values of one file, each overridden by its PIXORA_* environment
// variable (PIXORA_SERVER_PORT for server.port) as the client's settings are;
// the first bad value is kept as the error. Remembers the keys it was asked
// for, so the file's other keys can be named as unknown, and the value each
// setting ends with, so a reload can tell what changed.
class ConfigReader {
public:
    ConfigReader(const toml::table& root, const Config::Environment& environment)
        : root(root), environment(environment) {}

    // The target's value on entry is the default. It is recorded first and stays when neither the
    // environment nor the file has the path. The bounds are inclusive, and a refused value leaves
    // both the target and the recorded text as they were.
    void Int(std::string_view path, int& target, int low = 0, int high = std::numeric_limits<int>::max()) {
        values[std::string(path)] = std::to_string(target);
        std::optional<int64_t> value;
        if (const std::string* text = FromEnvironment(path)) {
            int64_t number = 0;
            // from_chars skips no spaces and stops at the first character it can't use, so the end
            // must be the end of the text: "8787x" stops after 8787 and is refused, as are " 80"
            // and an empty text.
            auto [end, status] = std::from_chars(text->data(), text->data() + text->size(), number);
            if (status == std::errc() && end == text->data() + text->size() && !text->empty())
                value = number;
        } else if (toml::node_view node = root.at_path(path)) {
            // The exact form converts nothing: a port written as "8787" in quotes or as 80.5 gives
            // no value and is refused below.
            value = node.value_exact<int64_t>();
        } else {
            return;
        }
        // The range is checked in 64 bits, before the narrowing to int, so 4294967376 is refused
        // instead of wrapping round to 80.
        if (!value || *value < low || *value > high)
            return Fail(Source(path) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        target = static_cast<int>(*value);
        values[std::string(path)] = std::to_string(target);
    }
    // An empty text in the environment counts as a value and replaces the one in the file; only a
    // variable that is absent lets the file speak.
    void Text(std::string_view path, std::string& target) {
        values[std::string(path)] = target;
        if (const std::string* text = FromEnvironment(path)) {
            target = *text;
        } else if (toml::node_view node = root.at_path(path)) {
            std::optional<std::string> value = node.value_exact<std::string>();
            if (!value)
                return Fail(Source(path) + " must be a text");
            target = *value;
        }
        values[std::string(path)] = target;
    }
    void Flag(std::string_view path, bool& target) {
        values[std::string(path)] = target ? "true" : "false";
        std::optional<bool> value;
        if (const std::string* text = FromEnvironment(path)) {
            // The environment spellings are matched exactly, so "True" or "yes" leaves the value
            // unset and ends in the error below. The file must hold a TOML boolean; 1 is not taken
            // there.
            if (*text == "true" || *text == "1")
                value = true;
            else if (*text == "false" || *text == "0")
                value = false;
        } else if (toml::node_view node = root.at_path(path)) {
            value = node.value_exact<bool>();
        } else {
            return;
        }
        if (!value)
            return Fail(Source(path) + " must be true or false");
        target = *value;
        values[std::string(path)] = target ? "true" : "false";
    }
    // A list of texts; from the environment, its items separated by commas.
    void TextList(std::string_view path, std::vector<std::string>& target) {
        // Records the default first, so the setting has an entry in values even when the method
        // returns early.
        Remember(path, target);
        std::vector<std::string> items;
        if (const std::string* text = FromEnvironment(path)) {
            for (size_t from = 0; from < text->size();) {
                // After the last comma find returns npos; min turns that into the text's length,
                // so the last item runs to the end and the next start lies past it, which ends the
                // loop.
                size_t comma = std::min(text->find(',', from), text->size());
                std::string item = text->substr(from, comma - from);
                // Trims spaces on both sides. For an item of spaces only, the first erase removes
                // everything, then npos + 1 wraps to 0 and the second has nothing left to remove.
                // "a, ,b" therefore gives a and b.
                item.erase(0, item.find_first_not_of(' '));
                item.erase(item.find_last_not_of(' ') + 1);
                if (!item.empty())
                    items.push_back(std::move(item));
                from = comma + 1;
            }
            // The list replaces the target even when it is empty, so an empty variable clears what
            // the file or the default holds.
            target = std::move(items);
            return Remember(path, target);
        }
        toml::node_view node = root.at_path(path);
        if (!node)
            return;
        const toml::array* list = node.as_array();
        // Stops at the first item that is not a text, which leaves fewer items than the array has:
        // ["a", 3, "b"] yields one against three, and the size check below refuses the whole list.
        for (size_t i = 0; list && i < list->size(); ++i) {
            std::optional<std::string> value = list->get(i)->value_exact<std::string>();
            if (!value)
                break;
            items.push_back(*value);
        }
        if (!list || items.size() != list->size())
            return Fail(Source(path) + " must be a list of texts");
        target = std::move(items);
        Remember(path, target);
    }
    // Reading goes on after an error, so callers must not rely on their targets until Load has
    // found the error empty.
    void Fail(std::string message) {
        if (error.empty())
            error = std::move(message);
    }
    // The file's keys that no reader asked for.
    std::vector<std::string> UnknownKeys() const {
        std::vector<std::string> unknown;
        for (std::string& key : TomlLeaves(root)) {
            if (!asked.contains(key))
                unknown.push_back(std::move(key));
        }
        return unknown;
    }

    std::string error;
    std::map<std::string, std::string, std::less<>> values;

private:
    // Lists are compared as this joined text on a reload, so putting the same items in another
    // order counts as a change.
    void Remember(std::string_view path, const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& item : list)
            joined += (joined.empty() ? "" : ", ") + item;
        values[std::string(path)] = joined;
    }
    const std::string* FromEnvironment(std::string_view path) {
        // The path is marked as asked before the environment is searched, so a key in the file
        // that a variable overrides is not reported as unknown.
        asked.emplace(path);
        auto found = environment.find(Config::EnvironmentName(path));
        return found == environment.end() ? nullptr : &found->second;
    }
    // Names the variable when it is set, since its value is then the one that was refused, and the
    // file's key otherwise.
    std::string Source(std::string_view path) const {
        return environment.contains(Config::EnvironmentName(path)) ? Config::EnvironmentName(path)
                                                                   : std::string(path);
    }

    // Both are references, so the parsed table and the environment must outlive the reader.
    const toml::table& root;
    const Config::Environment& environment;
    std::set<std::string, std::less<>> asked;
};

void ReadGame(ConfigReader& r, GameSettings& g) {
    r.Int("accounts.min_username", g.accounts.minUsername, 1, 256);
    r.Int("accounts.max_username", g.accounts.maxUsername, 1, 256);
    r.Int("accounts.min_password", g.accounts.minPassword, 1, 1024);
    r.Int("accounts.max_password", g.accounts.maxPassword, 1, 1024);
    r.Int("accounts.max_email", g.accounts.maxEmail, 3, 1024);
    r.Flag("accounts.fast_hashing", g.accounts.fastHashing);
    r.Int("accounts.parallel_hashes", g.accounts.parallelHashes, 1, 256);
    r.Int("accounts.failures_per_account", g.accounts.failuresPerAccount, 1);
    r.Int("accounts.failures_per_address", g.accounts.failuresPerAddress, 1);
    r.Int("accounts.failure_window_seconds", g.accounts.failureWindowSeconds, 1);

    r.Int("energy.max_jams", g.energy.maxJams, 1, 1000);
    r.Int("energy.cycle_seconds", g.energy.cycleSeconds, 1);
    r.Int("energy.min_fruits", g.energy.minFruits, 0, 1000);
    r.Int("energy.fruits_per_jam", g.energy.fruitsPerJam, 0, 1000);
    r.Int("energy.bonus_jams", g.energy.bonusJams, 1, 1000);
    r.Int("energy.bonus_cooldown_seconds", g.energy.bonusCooldownSeconds, 0);
    r.Int("energy.max_fruits", g.energy.maxFruits, 1, 1000);
    r.Int("energy.start_jams", g.energy.startJams, 0, 1000);
    r.Int("energy.start_fruits", g.energy.startFruits, 0, 1000);

    r.Int("mining.mining_seconds", g.mining.miningSeconds, 1, 86400);
    r.Int("mining.max_in_flight", g.mining.maxInFlight, 1, 1000);
    r.Int("mining.max_reduce_seconds", g.mining.maxReduceSeconds, 1, 86400);
    r.Int("mining.fruit_cell_low", g.mining.fruitCellLow, 1, 1000);
    r.Int("mining.fruit_cell_high", g.mining.fruitCellHigh, 1, 1000);
    r.Int("mining.settle_slice", g.mining.settleSlice, 1, 100000);

    r.Int("presence.online_seconds", g.presence.onlineSeconds, 1);
    r.Int("presence.list_seconds", g.presence.listSeconds, 1);
    r.Int("presence.persist_every_seconds", g.presence.persistEverySeconds, 0);

    r.Int("maps.max_side", g.maps.maxSide, 1, 100000);
    r.Int("maps.max_cells", g.maps.maxCells, 1, 100000000);
    r.Int("maps.fruit_percent", g.maps.fruitPercent, 0, 100);

    // Ranges are checked one setting at a time, so pairs need a check of their own: a minimum of
    // 20 and a maximum of 16 both lie within 1 to 256. Defaults take part as well, so setting only
    // one of a pair can fail against the default of the other.
    if (g.accounts.minUsername > g.accounts.maxUsername || g.accounts.minPassword > g.accounts.maxPassword)
        r.Fail("accounts: a minimum length is above its maximum");
    if (g.mining.fruitCellLow > g.mining.fruitCellHigh)
        r.Fail("mining.fruit_cell_low is above mining.fruit_cell_high");
    if (g.energy.startJams > g.energy.maxJams || g.energy.startFruits > g.energy.maxFruits)
        r.Fail("energy: a start value is above its maximum");
}

void ReadServer(ConfigReader& r, ServerConfig& c) {
    r.Text("server.host", c.http.host);
    r.Int("server.port", c.http.port, 0, 65535);
    r.Text("server.db", c.dbPath);
    r.Text("server.cert", c.http.certFile);
    r.Text("server.key", c.http.keyFile);
    r.Int("server.threads", c.http.threads, 2, 4096);
    r.Int("server.store_threads", c.http.storeThreads, 1, 4096);
    r.Int("server.read_threads", c.http.readThreads, 1, 4096);
    r.Int("server.keep_alive_seconds", c.http.keepAliveSeconds, 0, 3600);
    r.Int("server.keep_alive_max_requests", c.http.keepAliveMaxRequests, 1);
    r.Int("server.read_timeout_seconds", c.http.readTimeoutSeconds, 1, 3600);
    r.Int("server.write_timeout_seconds", c.http.writeTimeoutSeconds, 1, 3600);
    r.Int("server.drain_timeout_seconds", c.http.drainTimeoutSeconds, 1, 3600);
    r.Text("server.console_dir", c.http.consoleDir);
    r.Text("server.metrics_host", c.http.metricsHost);
    r.Int("server.metrics_port", c.http.metricsPort, -1, 65535);
    // Int writes to an int, so the size passes through a local one. The lower bound of 256 keeps
    // the value from being negative when it is cast back.
    int maxBody = static_cast<int>(c.http.maxBodyBytes);
    r.Int("server.max_body_bytes", maxBody, 256, 64 * 1024 * 1024);
    c.http.maxBodyBytes = static_cast<size_t>(maxBody);
    int maxQueued = static_cast<int>(c.http.maxQueuedAnswerBytes);
    r.Int("server.max_queued_answer_bytes", maxQueued, 1024 * 1024);
    c.http.maxQueuedAnswerBytes = static_cast<size_t>(maxQueued);
    r.Int("accounts.registrations_per_address", c.http.registrations.perAddress, 0);
    r.Int("accounts.registration_window_seconds", c.http.registrations.windowSeconds, 1);
    r.Int("accounts.registrations_per_second", c.http.registrations.perSecond, 0);
    // Starts empty, so without the setting, or after TextList has refused it, Parse is given an
    // empty list.
    std::vector<std::string> proxies;
    r.TextList("server.trusted_proxies", proxies);
    std::string proxyError;
    if (std::optional<TrustedProxies> parsed = TrustedProxies::Parse(proxies, &proxyError))
        c.http.trustedProxies = std::move(*parsed);
    else
        r.Fail("server.trusted_proxies: " + proxyError);
    r.Flag("server.proxy_protocol", c.http.proxyProtocol);
    r.Text("content.dir", c.http.contentDir);
    r.Text("content.signing_key_file", c.contentKeyFile);
    // The local text carries the default name, so values records "info" when nothing sets it. That
    // name needs no branch below, as logLevel already starts at Info. Case matters: "Info" is
    // refused.
    std::string level = "info";
    r.Text("server.log_level", level);
    if (level == "notice")
        c.logLevel = LogLevel::Notice;
    else if (level == "warning")
        c.logLevel = LogLevel::Warning;
    else if (level == "error")
        c.logLevel = LogLevel::Error;
    else if (level != "info")
        r.Fail("server.log_level must be \"info\", \"notice\", \"warning\" or \"error\"");
    // Works like the log level: "normal" leaves the field at its default, and only "full" changes
    // it.
    std::string durability = "normal";
    r.Text("server.durability", durability);
    if (durability == "full")
        c.durability = Database::Durability::Full;
    else if (durability != "normal")
        r.Fail("server.durability must be \"normal\" or \"full\"");
}

} // namespace

// A variable that is set but empty counts as unset. With neither variable the path is relative to
// the working directory, ./pixora/server.db. Only the path is made here, no directory.
std::string ServerConfig::DefaultDbPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = ".";
    return (base / "pixora" / "server.db").string();
}

// Walks the keys of after, so one found only in before is not listed. Load records the same keys
// on each success, whatever the file holds, so two loaded configs have matching keys.
std::vector<std::string> ServerConfig::ChangedKeys(const ServerConfig& before, const ServerConfig& after) {
    std::vector<std::string> changed;
    for (const auto& [key, value] : after.values) {
        auto was = before.values.find(key);
        if (was == before.values.end() || was->second != value)
            changed.push_back(key);
    }
    return changed;
}

bool ServerConfig::TakenOnReload(std::string_view key) {
    // Listing a key here only changes how a reload reports and records it. The new value must also
    // reach the server through ApiServer::Reload or the log level, or the log would announce a
    // change that did not happen.
    static constexpr std::string_view live[] = {
        "server.log_level",
        "server.trusted_proxies",
        "server.proxy_protocol",
        "accounts.registrations_per_address",
        "accounts.registration_window_seconds",
        "accounts.registrations_per_second",
        "content.dir",
    };
    return std::find(std::begin(live), std::end(live), key) != std::end(live);
}

std::optional<ServerConfig> ServerConfig::Load(const std::string& path, std::string* error) {
    return Load(path, Config::ProcessEnvironment(), error);
}

// error may be null, in which case the reason is dropped. With an empty path the table stays
// empty, and only defaults and the environment count.
std::optional<ServerConfig> ServerConfig::Load(const std::string& path,
                                               const Config::Environment& environment, std::string* error) {
    ServerConfig config;
    toml::table root;
    if (!path.empty()) {
        try {
            root = toml::parse_file(path);
        } catch (const toml::parse_error& e) {
            if (error)
                *error = "cannot read " + path + ": " + std::string(e.description());
            return std::nullopt;
        }
    }
    ConfigReader reader(root, environment);
    ReadServer(reader, config);
    ReadGame(reader, config.game);
    // The endpoint file is named relative to the settings file; without it
    // beside that file (or without a settings file) the installed defaults
    // serve, so a settings file may stand alone anywhere.
    std::string endpoints = "endpoints.toml";
    reader.Text("server.endpoints", endpoints);
    if (!endpoints.empty()) {
        std::filesystem::path named(endpoints);
        // Joining with an absolute path gives that path alone, so an absolute name ignores the
        // settings file's directory and skips the search below.
        const std::filesystem::path beside =
            path.empty() ? named : std::filesystem::path(path).parent_path() / named;
        // Set before the search, so when neither place has the file the path still names the one
        // beside the settings. An empty setting skips all this and leaves endpointsPath empty.
        config.endpointsPath = beside.string();
        if (named.is_relative()) {
            if (auto found = InstallPaths::FindIn(
                    {beside.parent_path().empty() ? "." : beside.parent_path(),
                     InstallPaths::DefaultsDirectory("pixora-server") / named.parent_path()},
                    named.filename().string()))
                config.endpointsPath = found->string();
        }
    }
    // Checked after the last read, so a bad value anywhere discards the whole config, and a
    // refused file logs no unknown keys.
    if (!reader.error.empty()) {
        if (error)
            *error = (path.empty() ? std::string("settings") : path) + ": " + reader.error;
        return std::nullopt;
    }
    // Moving the values out does not disturb UnknownKeys below, which uses only the table and the
    // asked paths.
    config.values = std::move(reader.values);
    for (const std::string& key : reader.UnknownKeys())
        Log::Warning("pixora-server: unknown setting " + key + " in " + path + " is ignored");
    return config;
}

} // namespace pixora::server
