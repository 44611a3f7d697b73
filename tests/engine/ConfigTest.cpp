/*
 * Verifies how settings are resolved from stacked layers: defaults at the bottom, user text above
 * them and environment variables on top. A typed read starts at the highest layer and falls to the
 * next when a value is absent or unusable, ending at the caller's fallback. Each test adds its
 * layers first and then reads, with a ScopedLogCapture in place to check which problems are
 * reported. Log lines may name keys and sources, but the tests insist that rejected or secret
 * values stay out of them.
 */
#include "engine/Config.h"
#include "ScratchDirectory.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// The token is here on purpose: the secrets test needs a default that must be refused.
constexpr const char* defaults = R"(
[server]
base_url = "http://127.0.0.1:8787/"
[timings]
check_internet_interval = 2.0
retries = 3
[app]
haptics = true
[report]
bot_token = "committed-by-mistake"
)";

TEST(ConfigTest, UserFileThenEnvironmentOverrideDefaults) {
    ScopedLogCapture capture;
    Config config;
    ASSERT_TRUE(config.AddText(defaults, "defaults", false));
    // The last argument marks the text as a user layer, which matters for secrets and for warnings
    // about unknown keys.
    ASSERT_TRUE(config.AddText("[timings]\nretries = 5\n[app]\nhaptics = false\n", "user", true));
    config.SetEnvironment(
        {{"PIXORA_SERVER_BASE_URL", "https://game.example/"}, {"PIXORA_TIMINGS_RETRIES", "7"}});

    EXPECT_EQ(config.GetString("server.base_url"), "https://game.example/");
    // The key is set in all three layers, as 3, 5 and 7, and the environment's 7 wins.
    EXPECT_EQ(config.GetInt("timings.retries"), 7);
    EXPECT_FALSE(config.GetBool("app.haptics", true));
    EXPECT_DOUBLE_EQ(config.GetDouble("timings.check_internet_interval"), 2.0);
    // An integer serves where a number is asked for.
    EXPECT_DOUBLE_EQ(config.GetDouble("timings.retries"), 7.0);
    EXPECT_TRUE(config.Has("server.base_url"));
    EXPECT_FALSE(config.Has("server.nothing"));
    // Overriding a value, or asking Has about a missing key, is no reason for a log line.
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

TEST(ConfigTest, BadValuesFallToTheLayerBelowWithOneLogLineEach) {
    ScopedLogCapture capture;
    Config config;
    config.AddText(defaults, "defaults", false);
    // TOML itself accepts nan as a float, so this text parses and the value is turned down only
    // when it is read.
    config.AddText("[server]\nbase_url = 5\n[timings]\ncheck_internet_interval = nan\n", "user", true);
    config.SetEnvironment({{"PIXORA_TIMINGS_RETRIES", "three"}, {"PIXORA_APP_HAPTICS", "maybe"}});

    // The second pass repeats every read and must add no lines, which shows that each problem is
    // reported once.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(config.GetString("server.base_url"), "http://127.0.0.1:8787/");
        EXPECT_DOUBLE_EQ(config.GetDouble("timings.check_internet_interval"), 2.0);
        EXPECT_EQ(config.GetInt("timings.retries"), 3);
        EXPECT_TRUE(config.GetBool("app.haptics"));
        EXPECT_EQ(config.GetInt("timings.missing", 42), 42);
        // Neither layer holds a truth value: one line for each, one for the fallback.
        EXPECT_FALSE(config.GetBool("server.base_url", false));
    }
    // The first five reads give one line each. The read of base_url as a truth value gives three:
    // user layer, defaults and fallback. The user's base_url is thus reported again when a
    // different type is asked for.
    EXPECT_EQ(capture.Sink().Lines().size(), 8u);
    EXPECT_TRUE(capture.Sink().Contains("server.base_url in user"));
    EXPECT_TRUE(capture.Sink().Contains("PIXORA_TIMINGS_RETRIES"));
    EXPECT_TRUE(capture.Sink().Contains("timings.missing"));
    // The log names the variable but not the text it held.
    EXPECT_FALSE(capture.Sink().Contains("three"));
}

TEST(ConfigTest, BrokenOrMissingFilesLeaveTheDefaults) {
    ScratchDirectory dir;
    ScopedLogCapture capture;
    Config config;
    ScratchDirectory::WriteAll(dir / "client.toml", defaults);
    ScratchDirectory::WriteAll(dir / "user.toml", "[report]\nbot_token = \"s3cret-value\n");
    EXPECT_TRUE(config.AddDefaultsFile(dir / "client.toml"));
    EXPECT_FALSE(config.AddUserFile(dir / "absent.toml"));
    EXPECT_TRUE(capture.Sink().Lines().empty()); // an absent user file is normal
    EXPECT_FALSE(config.AddUserFile(dir / "user.toml"));
    // Unlike an absent user file, absent defaults are reported, which accounts for the second log
    // line.
    EXPECT_FALSE(config.AddDefaultsFile(dir / "absent.toml"));
    // The failed files came after the good defaults and must not have disturbed them.
    EXPECT_EQ(config.GetInt("timings.retries"), 3);

    auto lines = capture.Sink().Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The message gives the place of the error without quoting the line, since that would expose
    // the token.
    EXPECT_NE(lines[0].find("user.toml is not valid TOML (line 2"), std::string::npos) << lines[0];
    EXPECT_FALSE(capture.Sink().Contains("s3cret"));
    EXPECT_NE(lines[1].find("absent.toml"), std::string::npos);
}

TEST(ConfigTest, SecretsComeOnlyFromEnvironmentOrUserLayers) {
    ScopedLogCapture capture;
    Config config;
    config.AddText(defaults, "defaults", false);
    // GetInt and its like read the defaults layer, but GetSecret passes over it and says so in the
    // log.
    EXPECT_EQ(config.GetSecret("report.bot_token"), std::nullopt);
    EXPECT_TRUE(capture.Sink().Contains("report.bot_token in defaults is ignored"));

    config.AddText("[report]\nbot_token = \"from-user\"\nchat_id = 12\n", "user", true);
    EXPECT_EQ(config.GetSecret("report.bot_token"), "from-user");
    EXPECT_EQ(config.GetSecret("report.chat_id"), std::nullopt); // not text
    config.SetEnvironment({{"PIXORA_REPORT_BOT_TOKEN", "from-env"}});
    // The user layer still holds "from-user", so this also shows the order of the two permitted
    // sources.
    EXPECT_EQ(config.GetSecret("report.bot_token"), "from-env");
    for (const char* value : {"committed-by-mistake", "from-user", "from-env"})
        EXPECT_FALSE(capture.Sink().Contains(value)) << value;
}

TEST(ConfigTest, UnknownUserKeysAreNamedWithTheirFileButNotTheirValue) {
    ScopedLogCapture capture;
    Config config;
    ASSERT_TRUE(config.AddText(defaults, "defaults", false));
    // A user key counts as known when the defaults have it. Here retries passes, while retires and
    // typo.key do not.
    ASSERT_TRUE(config.AddText("[timings]\nretries = 5\nretires = 6\n[mail]\npassword = \"hidden-value\"\n"
                               "[typo]\nkey = \"other-value\"\n",
                               "user.toml", true));
    // Secrets have no entry in the defaults, so they are listed separately; otherwise
    // mail.password would be reported as a third unknown key.
    constexpr std::string_view secrets[] = {"mail.password"};
    config.WarnUnknownUserKeys(secrets);
    const std::vector<std::string> lines = capture.Sink().Lines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Config: unknown setting timings.retires in user.toml is ignored");
    EXPECT_EQ(lines[1], "Config: unknown setting typo.key in user.toml is ignored");
}

TEST(ConfigTest, EnvironmentNames) {
    EXPECT_EQ(Config::EnvironmentName("server.base_url"), "PIXORA_SERVER_BASE_URL");
    // Dots and hyphens both turn into underscores, so keys that differ only in those share one
    // variable.
    EXPECT_EQ(Config::EnvironmentName("links.privacy-policy"), "PIXORA_LINKS_PRIVACY_POLICY");
    // Both variables are set before the snapshot is taken, and only the one starting with the
    // prefix may appear in it.
    ScopedEnv set("PIXORA_CONFIG_TEST_VALUE", "1");
    ScopedEnv other("NOT_PIXORA_VALUE", "1");
    auto env = Config::ProcessEnvironment();
    EXPECT_EQ(env.count("PIXORA_CONFIG_TEST_VALUE"), 1u);
    EXPECT_EQ(env.count("NOT_PIXORA_VALUE"), 0u);
}

TEST(ConfigTest, RepositoryDefaultsAreValidAndComplete) {
    if (ScratchDirectory::ReadAll("config/client.toml").empty())
        GTEST_SKIP() << "run from the source root (ctest does)";
    ScopedLogCapture capture;
    Config config;
    // This reads the real defaults, so changing one of the values below in client.toml means
    // changing it here too.
    ASSERT_TRUE(config.AddDefaultsFile("config/client.toml"));
    EXPECT_EQ(config.GetString("app.platform"), "desktop");
    EXPECT_EQ(config.GetString("texts.sync"), "Sync...");
    EXPECT_EQ(config.GetString("links.support_mail").find('@') != std::string::npos, true);
    EXPECT_DOUBLE_EQ(config.GetDouble("timings.check_internet_interval"), 2.0);
    EXPECT_EQ(config.GetInt("mail.relay_port"), 587);
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

} // namespace
} // namespace pixora
