// A running server rereading its settings file: what takes effect at once,
// what is named as waiting for a restart, and a bad file changing nothing.
#include "server/http/SettingsReload.h"
#include "server/http/ContentRoutes.h"
#include "tests/server/ServerFixture.h"

#include <fstream>

namespace pixora::server::test {
namespace {

// Drives the reload by calling Apply on the fixture's running server, with no signal or child
// process. The tests rewrite the settings file, call Apply, and read the effect from HTTP answers
// and captured log lines.
class SettingsReloadApi : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        file = (dir / "server.toml").string();
        published = dir / "published";
        std::filesystem::create_directories(published);
        std::ofstream(published / "manifest.json") << R"({"content_version":"7"})";
        Write("");
        std::string error;
        std::optional<ServerConfig> started = ServerConfig::Load(file, &error);
        ASSERT_TRUE(started) << error;
        // The fixture started the server with its own HTTP settings. This puts those of the file
        // in force, so the server matches the configuration handed to SettingsReload as its
        // starting point.
        api->Reload(started->http);
        // The lambda reads the file anew on every Apply. The last argument lists settings given on
        // the command line, which the file cannot change; that is why a new server.host goes
        // unmentioned in the log.
        reload = std::make_unique<SettingsReload>(
            *api, sink, *started, [this](std::string* error) { return ServerConfig::Load(file, error); },
            file, std::vector<std::string>{"server.host"});
    }
    void TearDown() override {
        // The reload object was given the API server, so it goes before the fixture destroys that
        // server.
        reload.reset();
        ServerFixture::TearDown();
    }
    void Write(const std::string& text) { std::ofstream(file) << text; }

    Answer RegisterFrom(const std::string& forwardedFor, const std::string& name) {
        httplib::Headers headers{{"X-Forwarded-For", forwardedFor}};
        auto result = client->Post(PathOf(Endpoint::Register).c_str(), headers,
                                   R"({"username":")" + name + R"(","password":"password1","email":")" +
                                       name + R"(@example.com"})",
                                   "application/json");
        return result ? Answer{result->status, result->body} : Answer{0, "transport error"};
    }

    std::string file;
    std::filesystem::path published;
    StderrLogSink sink;
    std::unique_ptr<SettingsReload> reload;
};

TEST_F(SettingsReloadApi, LiveSettingsTakeEffectAndTheOthersWaitForARestart) {
    EXPECT_EQ(Get(ContentRoutes::manifestPath).status, 404) << "nothing is published where the file says";
    Write("[server]\nport = 1234\nhost = \"0.0.0.0\"\ntrusted_proxies = [\"127.0.0.1\"]\nlog_level = "
          "\"notice\"\n"
          "[accounts]\nregistrations_per_address = 1\n[energy]\nmax_jams = 9\n[content]\ndir = \"" +
          published.string() + "\"\n");
    ASSERT_TRUE(reload->Apply());

    EXPECT_EQ(Get(ContentRoutes::manifestPath).status, 200);
    EXPECT_EQ(RegisterFrom("198.51.100.1", "Ann").status, 200);
    EXPECT_EQ(RegisterFrom("198.51.100.1", "Bob").status, 429) << "the new limit, per forwarded client";
    EXPECT_EQ(RegisterFrom("198.51.100.2", "Bob").status, 200) << "the proxy is trusted now";
    for (const char* waiting : {"server.port changed in ", "energy.max_jams changed in "})
        EXPECT_EQ(logs->Sink().Count(waiting + file + "; it takes effect after a restart"), 1u) << waiting;
    EXPECT_FALSE(logs->Sink().Contains("server.host")) << "a setting the command line gives is not named";
    // The names must come in alphabetical order, not in the order of the file.
    EXPECT_TRUE(logs->Sink().Contains("settings reloaded from " + file +
                                      "; now in effect: accounts.registrations_per_address, content.dir, "
                                      "server.log_level, server.trusted_proxies"));

    // Until the restart the waiting ones are named on every reload.
    logs->Sink().Clear();
    // The same file again: the live settings now match it, so none is reported, while the port
    // still differs from the one the server started with.
    ASSERT_TRUE(reload->Apply());
    EXPECT_TRUE(logs->Sink().Contains("server.port changed in "));
    EXPECT_TRUE(logs->Sink().Contains(", nothing changed that takes effect now"));
}

TEST_F(SettingsReloadApi, AFileThatDoesNotReadKeepsTheRunningSettings) {
    Write("[content]\ndir = \"" + published.string() + "\"\n");
    // A good reload comes first, so the manifest is known to be served before the bad files
    // arrive.
    ASSERT_TRUE(reload->Apply());
    // The first text is broken TOML; the others are well formed with one bad value. All of them
    // also name another content folder, so a file taken over in part would show as a lost
    // manifest: one bad value must refuse the whole file.
    const std::pair<const char*, const char*> bad[] = {
        {"[content\ndir = \"/elsewhere\"\n", "cannot read "},
        {"[content]\ndir = \"/elsewhere\"\n[server]\nport = \"x\"\n", "server.port must be a whole number"},
        {"[content]\ndir = \"/elsewhere\"\n[server]\nlog_level = \"loud\"\n", "server.log_level must be"},
        {"[content]\ndir = \"/elsewhere\"\n[server]\ntrusted_proxies = [\"10.0.0.0/40\"]\n",
         "server.trusted_proxies"},
    };
    for (const auto& [text, why] : bad) {
        // Emptied for each case, so the messages found belong to this file and not to the one
        // before.
        logs->Sink().Clear();
        Write(text);
        EXPECT_FALSE(reload->Apply()) << text;
        EXPECT_TRUE(logs->Sink().Contains("reload refused, the running settings stay: ")) << text;
        EXPECT_TRUE(logs->Sink().Contains(why)) << text;
        EXPECT_EQ(Get(ContentRoutes::manifestPath).status, 200) << text;
    }
}

} // namespace
} // namespace pixora::server::test
