#include "sdk/content/ContentPatcher.h"
#include "engine/http/HttpTransport.h"
#include "tests/support/ContentWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pixora {
namespace {

std::string MainArchive(const std::string& subtitle) {
    return ContentFixture::Archive({{"content.toml", "[sign_in]\nsubtitle = \"" + subtitle + "\"\n"}});
}

std::optional<UpdateMetadata> AskMetadata(ContentWorld& w) {
    std::optional<UpdateMetadata> answer;
    bool done = false;
    auto owner = std::make_shared<char>(0);
    w.Patcher().GetUpdateMetadata(owner, [&](std::optional<UpdateMetadata> m) {
        answer = std::move(m);
        done = true;
    });
    w.Frames(2);
    EXPECT_TRUE(done);
    return answer;
}

// The decision's input against the built-in content 1 of build 1: a newer
// content version is an update; a lowest main build above ours requires the
// store whatever the version; an equal or older version needs nothing.
TEST(ContentPatcher, UpdateDecisionTable) {
    struct Case {
        const char* version;
        int minBuild;
        int status;
    };
    const Case cases[] = {{"2", 1, 1},   {"1.0.1", 0, 1}, {"1", 1, 0}, {"1.0", 1, 0},
                          {"0.9", 1, 0}, {"2", 2, 2},     {"1", 7, 2}};
    const std::string archive = MainArchive("two");
    for (const Case& c : cases) {
        ContentWorld w;
        w.Serve(ContentFixture::Manifest(c.version,
                                         {ContentFixture::Package("main", archive),
                                          ContentFixture::Package("extra", archive, true)},
                                         c.minBuild, "notes of " + std::string(c.version)),
                {});
        std::optional<UpdateMetadata> m = AskMetadata(w);
        ASSERT_TRUE(m) << c.version;
        EXPECT_EQ(m->updateStatus, c.status) << c.version << " for build " << c.minBuild;
        // The size counts what the update downloads: the main packages.
        EXPECT_EQ(m->updateSize, static_cast<int64_t>(archive.size()));
        EXPECT_EQ(m->notes, "notes of " + std::string(c.version));
    }
}

// No usable manifest is "no metadata": nothing published, a server that is
// down, an answer that is not a manifest, one signed with another key, one
// whose signed text was changed, and a manifest naming a folder as its file.
TEST(ContentPatcher, NoUsableManifestIsNoMetadata) {
    ContentFixture other;
    ContentManifest good = ContentFixture::Manifest("2", {ContentFixture::Package("main", MainArchive("x"))});
    ContentManifest pathFile = good;
    pathFile.packages[0].file = "../main.tar.gz";
    struct Case {
        const char* what;
        std::optional<ScriptedServer::Answer> answer; // none: nothing scripted (404)
        bool internalError;
    };
    ContentFixture signer;
    std::string tampered = signer.Signed(good);
    tampered.replace(tampered.find("\\\"2\\\""), 5, "\\\"9\\\"");
    const std::vector<Case> cases = {
        {"nothing published", std::nullopt, false},
        {"server down", ScriptedServer::Drop(), false},
        {"garbage", ScriptedServer::Json(200, "<html>"), true},
        {"another key", ScriptedServer::Json(200, other.Signed(good)), true},
        {"changed after signing", ScriptedServer::Json(200, tampered), true},
        {"a path as file name", ScriptedServer::Json(200, signer.Signed(pathFile)), true},
    };
    for (const Case& c : cases) {
        ContentWorld w({}, signer.PublicKey());
        if (c.answer)
            w.Server().Script("/content/manifest", {*c.answer});
        std::vector<std::string> internal;
        w.Patcher().onInternalError.AddListener([&](const std::string& e) { internal.push_back(e); });
        EXPECT_FALSE(AskMetadata(w)) << c.what;
        EXPECT_EQ(!internal.empty(), c.internalError) << c.what;
    }
}

TEST(ContentPatcher, WithoutAPublisherKeyNothingIsAsked) {
    ContentWorld w({}, " ");
    ContentPatcherSettings settings = w.Patcher().Settings();
    settings.publicKey.clear();
    ContentPatcher patcher(w.Transport(), w.Settings(), settings);
    bool done = false;
    patcher.GetUpdateMetadata(std::make_shared<char>(0), [&](std::optional<UpdateMetadata> m) {
        EXPECT_FALSE(m);
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(w.Server().Count("/content/manifest"), 0u);
}

// The update reports its progress every frame while the download runs, and
// the installed content's data reaches the settings when the game loads.
TEST(ContentPatcher, UpdateShowsProgressEveryFrameAndInstallsTheData) {
    ContentWorld w;
    const std::string archive = MainArchive("fresh tagline");
    w.Serve(ContentFixture::Manifest("2", {ContentFixture::Package("main", archive)}), {});
    ScriptedServer::Answer slow;
    slow.body = archive;
    slow.stallMs = 800;
    w.Server().Script("/content/packages/main.tar.gz", {slow});
    ASSERT_EQ(AskMetadata(w)->updateStatus, 1);

    // Frames here do not wait for the transfer, as the window's loop does not.
    HttpTransport& transport = w.Transport();
    ContentPatcher& patcher = w.Patcher();
    std::vector<PatcherProgress> seen;
    bool updated = false;
    patcher.onProgressChanged.AddListener([&](const PatcherProgress& p) { seen.push_back(p); });
    patcher.onUpdated.AddListener([&] { updated = true; });
    patcher.UpdateGame();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    while (!updated && std::chrono::steady_clock::now() < deadline) {
        transport.WaitForActivity(10);
        transport.Poll();
        patcher.Tick();
        ++frames;
    }
    ASSERT_TRUE(updated);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_GE(static_cast<int>(seen.size()), frames - 1) << "one report a frame";
    bool half = false;
    for (const PatcherProgress& p : seen)
        half =
            half || (p.progress > 0.3f && p.progress < 0.7f && p.status.starts_with("Downloading content 2"));
    EXPECT_TRUE(half) << "the stalled half of the download is shown";
    EXPECT_EQ(seen.back().progress, 1.0f);
    EXPECT_EQ(seen.back().status, "Content 2 is installed");

    EXPECT_EQ(patcher.CurrentVersion().Text(), "2");
    patcher.LoadGame();
    w.Frames(1);
    EXPECT_EQ(w.ActiveScene(), "LogScene");
    EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "fresh tagline");
    // A restart plays the installed content.
    w.Restart();
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "2");
    EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "fresh tagline");
}

// Content is data for the scenes only: an update that would set anything
// else (the server address, here) is refused whole.
TEST(ContentPatcher, ContentOutsideItsSectionsIsRefused) {
    ContentWorld w;
    const std::string archive = ContentFixture::Archive(
        {{"content.toml", "[sign_in]\nsubtitle = \"ok\"\n[endpoints]\nserver_url = \"http://evil/\"\n"}});
    w.Serve(ContentFixture::Manifest("2", {ContentFixture::Package("main", archive)}),
            {{"main.tar.gz", archive}});
    std::vector<PatcherErrorMessage> errors;
    w.Patcher().onError.AddListener([&](const PatcherErrorMessage& e) { errors.push_back(e); });
    ASSERT_EQ(AskMetadata(w)->updateStatus, 1);
    const std::string address = w.Settings().GetString("endpoints.server_url");
    w.Patcher().UpdateGame();
    w.Frames(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].exception.find("\"endpoints\", which is not a content section"), std::string::npos)
        << errors[0].exception;
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
    EXPECT_EQ(w.Settings().GetString("endpoints.server_url"), address);
}

} // namespace
} // namespace pixora
