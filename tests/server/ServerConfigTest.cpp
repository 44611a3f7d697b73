// Settings files: PIXORA_* overrides, unknown keys named, the endpoint file
// found beside the settings or among the shipped defaults.
#include "server/http/ServerConfig.h"

#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace pixora::server::test {
namespace {

// Each test gets a folder of its own. Load looks for the endpoint file next to the settings file,
// so a shared folder would let one test's endpoints.toml change what another test finds.
class ServerConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("pixora-config-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The overload that takes an error code does not throw, so a folder that cannot be removed
        // does not fail a test that has already passed.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // the file closed before the path is handed to Load. Writing a name again replaces the earlier
    // text, which the loop over bad.toml relies on.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    std::filesystem::path dir;
};

TEST_F(ServerConfigFile, EnvironmentOverridesTheFileAndBadValuesAreRefused) {
    const std::string file = Write("server.toml", "[server]\nport = 8080\nhost = \"0.0.0.0\"\n");
    std::string error;
    // Only the port is given in both places, so 9090 must win over 8080 while the host keeps the
    // file's value: an override replaces one key, not its section.
    auto config = ServerConfig::Load(
        file, {{"PIXORA_SERVER_PORT", "9090"}, {"PIXORA_ACCOUNTS_FAST_HASHING", "true"}}, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->http.port, 9090);
    EXPECT_EQ(config->http.host, "0.0.0.0");
    EXPECT_TRUE(config->game.accounts.fastHashing);

    struct Case {
        const char* name;
        const char* value;
    };
    // 80x starts with digits but has text after them, 70000 is above 65535, the highest TCP port,
    // and "maybe" is neither true nor false.
    for (Case c : {Case{"PIXORA_SERVER_PORT", "80x"}, Case{"PIXORA_SERVER_PORT", "70000"},
                   Case{"PIXORA_ACCOUNTS_FAST_HASHING", "maybe"}}) {
        // Cleared in each round, or the message of the case before could satisfy the search for
        // the variable's name.
        error.clear();
        EXPECT_FALSE(ServerConfig::Load(file, {{c.name, c.value}}, &error)) << c.name << "=" << c.value;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
}

TEST_F(ServerConfigFile, UnknownKeysAreWarnedWithTheirFile) {
    // One wrong key in a known section, one known key, and one section that is unknown as a whole.
    // Loading still succeeds, since unknown keys only lead to warnings.
    const std::string file =
        Write("server.toml", "[server]\nprot = 1\n[energy]\nmax_jams = 8\n[typo]\nx = 1\n");
    // Must stand before Load, because the warnings are written while the file is read.
    ScopedLogCapture capture;
    std::string error;
    ASSERT_TRUE(ServerConfig::Load(file, {}, &error)) << error;
    EXPECT_TRUE(capture.Sink().Contains("unknown setting server.prot in " + file));
    EXPECT_TRUE(capture.Sink().Contains("unknown setting typo.x in " + file));
    EXPECT_FALSE(capture.Sink().Contains("energy.max_jams"));
}

TEST_F(ServerConfigFile, TrustedProxiesAreAddressesOrNetworksInAListOrTheEnvironment) {
    const std::string file = Write(
        "server.toml", "[server]\ntrusted_proxies = [\"10.0.0.0/8\", \"::1\"]\nproxy_protocol = true\n");
    ScopedLogCapture capture;
    std::string error;
    auto config = ServerConfig::Load(file, {}, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(config->http.trustedProxies.Trusts("10.2.3.4"));
    EXPECT_TRUE(config->http.trustedProxies.Trusts("::1"));
    EXPECT_TRUE(config->http.proxyProtocol);
    EXPECT_FALSE(capture.Sink().Contains("unknown setting"));
    config =
        ServerConfig::Load(file, {{"PIXORA_SERVER_TRUSTED_PROXIES", "192.168.0.0/16, 172.16.0.9"}}, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(config->http.trustedProxies.Trusts("172.16.0.9"));
    EXPECT_FALSE(config->http.trustedProxies.Trusts("10.2.3.4"));

    // An IPv4 prefix has at most 32 bits, so /40 is refused. The other two have the wrong shape: a
    // text outside a list, and a list holding a number.
    const std::pair<std::string, std::string> refused[] = {
        {"trusted_proxies = [\"10.0.0.0/40\"]", "server.trusted_proxies: \"10.0.0.0/40\" is no address"},
        {"trusted_proxies = \"10.0.0.1\"", "server.trusted_proxies must be a list of texts"},
        {"trusted_proxies = [1]", "server.trusted_proxies must be a list of texts"},
    };
    for (const auto& [line, message] : refused) {
        error.clear();
        EXPECT_FALSE(ServerConfig::Load(Write("bad.toml", "[server]\n" + line + "\n"), {}, &error)) << line;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST_F(ServerConfigFile, EndpointFileBesideTheSettingsElseTheShippedOne) {
    const std::string alone = Write("alone.toml", "[server]\nport = 1\n");
    std::string error;
    // The folder holds no endpoints.toml yet, so the path must lead to an existing file elsewhere.
    // The second Load reads the same settings, and only the new file beside them changes the
    // result.
    auto config = ServerConfig::Load(alone, {}, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_TRUE(std::filesystem::exists(config->endpointsPath)) << config->endpointsPath;
    EXPECT_NE(config->endpointsPath, (dir / "endpoints.toml").string());

    Write("endpoints.toml", "[endpoints]\n");
    config = ServerConfig::Load(alone, {}, &error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->endpointsPath, (dir / "endpoints.toml").string());
}

// The rules' defaults stand in the code; the shipped file writes them out for
// operators. A default changed in one place only would be masked whenever the
// server runs from the file (and the client's account screens check the same
// minimums as the server's defaults).
TEST_F(ServerConfigFile, TheShippedFileHoldsTheBuiltInDefaults) {
    std::string error;
    // A relative path: the test has to run from the folder that contains config/.
    auto shipped = ServerConfig::Load("config/server.toml", {}, &error);
    ASSERT_TRUE(shipped) << error;
    const GameSettings defaults;
    // Whole sections are compared, so a failure names the section but not the field that differs.
    EXPECT_TRUE(shipped->game.energy == defaults.energy) << "[energy]";
    EXPECT_TRUE(shipped->game.mining == defaults.mining) << "[mining]";
    EXPECT_TRUE(shipped->game.presence == defaults.presence) << "[presence]";
    EXPECT_TRUE(shipped->game.accounts == defaults.accounts) << "[accounts]";
    EXPECT_TRUE(shipped->game.maps == defaults.maps) << "[maps]";
}

} // namespace
} // namespace pixora::server::test
