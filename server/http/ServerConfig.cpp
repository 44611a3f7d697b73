#include "server/http/ServerConfig.h"

#include "engine/InstallPaths.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

namespace pixora::server {
namespace {

// Reads the values of one file; the first bad value is kept as the error.
class ConfigReader {
public:
    explicit ConfigReader(const toml::table& root) : root(root) {}

    void Int(std::string_view path, int& target, int low = 0, int high = std::numeric_limits<int>::max()) {
        toml::node_view node = root.at_path(path);
        if (!node)
            return;
        std::optional<int64_t> value = node.value_exact<int64_t>();
        if (!value || *value < low || *value > high)
            return Fail(std::string(path) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        target = static_cast<int>(*value);
    }
    void Text(std::string_view path, std::string& target) {
        toml::node_view node = root.at_path(path);
        if (!node)
            return;
        std::optional<std::string> value = node.value_exact<std::string>();
        if (!value)
            return Fail(std::string(path) + " must be a text");
        target = *value;
    }
    void Flag(std::string_view path, bool& target) {
        toml::node_view node = root.at_path(path);
        if (!node)
            return;
        std::optional<bool> value = node.value_exact<bool>();
        if (!value)
            return Fail(std::string(path) + " must be true or false");
        target = *value;
    }
    void TextList(std::string_view path, std::vector<std::string>& target) {
        toml::node_view node = root.at_path(path);
        if (!node)
            return;
        const toml::array* list = node.as_array();
        std::vector<std::string> values;
        for (size_t i = 0; list && i < list->size(); ++i) {
            std::optional<std::string> value = list->get(i)->value_exact<std::string>();
            if (!value)
                break;
            values.push_back(*value);
        }
        if (!list || values.size() != list->size())
            return Fail(std::string(path) + " must be a list of texts");
        target = std::move(values);
    }
    void Fail(std::string message) {
        if (error.empty())
            error = std::move(message);
    }

    std::string error;

private:
    const toml::table& root;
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

    r.Int("presence.online_seconds", g.presence.onlineSeconds, 1);
    r.Int("presence.list_seconds", g.presence.listSeconds, 1);
    r.Int("presence.persist_every_seconds", g.presence.persistEverySeconds, 0);

    r.Int("maps.max_side", g.maps.maxSide, 1, 100000);
    r.Int("maps.max_cells", g.maps.maxCells, 1, 100000000);
    r.Int("maps.fruit_percent", g.maps.fruitPercent, 0, 100);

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
    r.Int("server.keep_alive_seconds", c.http.keepAliveSeconds, 0, 3600);
    r.Int("server.keep_alive_max_requests", c.http.keepAliveMaxRequests, 1);
    r.Int("server.read_timeout_seconds", c.http.readTimeoutSeconds, 1, 3600);
    r.Int("server.write_timeout_seconds", c.http.writeTimeoutSeconds, 1, 3600);
    int maxBody = static_cast<int>(c.http.maxBodyBytes);
    r.Int("server.max_body_bytes", maxBody, 256, 64 * 1024 * 1024);
    c.http.maxBodyBytes = static_cast<size_t>(maxBody);
    r.Int("accounts.registrations_per_address", c.http.registrations.perAddress, 0);
    r.Int("accounts.registration_window_seconds", c.http.registrations.windowSeconds, 1);
    r.Int("accounts.registrations_per_second", c.http.registrations.perSecond, 0);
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
    std::string durability = "normal";
    r.Text("server.durability", durability);
    if (durability == "full")
        c.durability = Database::Durability::Full;
    else if (durability != "normal")
        r.Fail("server.durability must be \"normal\" or \"full\"");
}

} // namespace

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

std::optional<ServerConfig> ServerConfig::Load(const std::string& path, std::string* error) {
    ServerConfig config;
    if (path.empty()) {
        if (auto found =
                InstallPaths::FindIn({InstallPaths::DefaultsDirectory("pixora-server")}, "endpoints.toml"))
            config.endpointsPath = found->string();
        return config;
    }
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        if (error)
            *error = "cannot read " + path + ": " + std::string(e.description());
        return std::nullopt;
    }
    ConfigReader reader(root);
    ReadServer(reader, config);
    ReadGame(reader, config.game);
    // The endpoint file is named relative to the settings file.
    std::string endpoints = "endpoints.toml";
    reader.Text("server.endpoints", endpoints);
    if (!endpoints.empty()) {
        std::filesystem::path endpointsPath(endpoints);
        if (endpointsPath.is_relative())
            endpointsPath = std::filesystem::path(path).parent_path() / endpointsPath;
        config.endpointsPath = endpointsPath.string();
    }
    if (!reader.error.empty()) {
        if (error)
            *error = path + ": " + reader.error;
        return std::nullopt;
    }
    return config;
}

} // namespace pixora::server
