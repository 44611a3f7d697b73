// The content patcher against the real server: content published with
// `pixora-server content publish`, then the served files spoiled in every
// way a download can go wrong. Each spoiled update is refused with the
// patcher's error and the content installed before stays in use.
#include "protocol/records/ContentSignature.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SignedManifest.h"
#include "tests/engine/ScratchDirectory.h"
#include "tests/support/ContentWorld.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;
using Entry = ContentFixture::Entry;
using Kind = Entry::Kind;

// Gives each test a running server, a signing key pair and an empty scratch folder. Tests publish
// content through the server program, may then change the served files on disk, and let a client
// try to update from them.
class ContentServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!ServerProcess::BinaryExists())
            GTEST_SKIP() << "needs " << ServerProcess::Binary();
        keyFile = server.DataDir() / "signing.key";
        std::string out;
        // The key pair is made before the server starts. The private key stays in keyFile for
        // publishing and for ServeSigned; the public key is read from the command's output and
        // handed to the client.
        ASSERT_EQ(Run({"content", "keygen", "--key-file", keyFile.string()}, &out), 0) << out;
        const std::string marker = "content.public_key): ";
        publicKey = out.substr(out.find(marker) + marker.size());
        // Cuts at the line end, so that only the key itself is left.
        publicKey = publicKey.substr(0, publicKey.find('\n'));
        ASSERT_TRUE(server.StartFresh()) << server.ReadyLine();
    }

    int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string ignored;
        // RunToEnd needs somewhere to put the output, so callers that pass no string get a local
        // one that is dropped.
        return ServerProcess::RunToEnd(args, out ? out : &ignored);
    }

    // Publishes a content folder whose sign-in tagline is subtitle.
    void Publish(const std::string& version, const std::string& subtitle, int minBuild = 1) {
        // One source folder per version: publishing a version again rewrites its content.toml. The
        // notes carry the subtitle, which the bad signature test relies on to find its place in
        // the manifest.
        const fs::path source = scratch / ("content-" + version);
        fs::create_directories(source);
        ScratchDirectory::WriteAll(source / "content.toml", "[sign_in]\nsubtitle = \"" + subtitle + "\"\n");
        std::string out;
        ASSERT_EQ(Run({"content", "publish", source.string(), "--version", version, "--min-build",
                       std::to_string(minBuild), "--notes", "Tagline " + subtitle, "--key-file",
                       keyFile.string(), "--db", server.DatabasePath()},
                      &out),
                  0)
            << out;
    }

    fs::path Served() { return server.DataDir() / "content"; }
    fs::path Archive(const std::string& version) {
        return Served() / "packages" / ("main-" + version + ".tar.gz");
    }

    // Replaces the served archive of version and signs a manifest that
    // vouches for it, as a publisher's own mistake or a stolen key would.
    void ServeSigned(const std::string& version, const std::string& archive) {
        // The archive, its size and hash, and the signature must agree in the end. The client then
        // gets past those checks and the refusal has to come from unpacking.
        ScratchDirectory::WriteAll(Archive(version), archive);
        SignedManifest envelope;
        ASSERT_TRUE(RecordJson::Read(ScratchDirectory::ReadAll(Served() / "manifest.json"), envelope));
        ContentManifest manifest;
        // The manifest is held as text inside the envelope, so it takes a second parse to reach
        // the packages.
        ASSERT_TRUE(RecordJson::Read(envelope.manifest, manifest));
        manifest.packages[0].size = static_cast<int32_t>(archive.size());
        manifest.packages[0].sha256 = ContentSignature::Sha256Hex(archive);
        // Write the text back before signing: the signature covers these exact characters, and a
        // later change would make it invalid.
        envelope.manifest = RecordJson::Write(manifest);
        std::string secret = ScratchDirectory::ReadAll(keyFile);
        // Drops line ends after the key in the file, which are not part of the key.
        secret.erase(secret.find_last_not_of("\n") + 1);
        envelope.signature = ContentSignature::Sign(envelope.manifest, secret).value_or("");
        ScratchDirectory::WriteAll(Served() / "manifest.json", RecordJson::Write(envelope));
    }

    // What one update attempt led to. No metadata means no usable manifest was found; with
    // metadata but neither errors nor updated, no update was started.
    struct Attempt {
        std::optional<UpdateMetadata> metadata;
        std::vector<PatcherErrorMessage> errors;
        bool updated = false;
    };
    // Asks for metadata, and only at status 1 goes on to download and install. Statuses 0 and 2
    // return early, so their callers see an attempt without errors and with updated still false.
    Attempt TryUpdate(ContentWorld& w) {
        Attempt a;
        auto owner = std::make_shared<char>(0);
        w.Patcher().GetUpdateMetadata(owner, [&](std::optional<UpdateMetadata> m) { a.metadata = m; });
        w.Frames(2);
        if (!a.metadata || a.metadata->updateStatus != 1)
            return a;
        int errorId =
            w.Patcher().onError.AddListener([&](const PatcherErrorMessage& e) { a.errors.push_back(e); });
        int updatedId = w.Patcher().onUpdated.AddListener([&] { a.updated = true; });
        w.Patcher().UpdateGame();
        w.Frames(3);
        // The listeners write into the local a, so they must be removed before it goes out of
        // scope; a later update on the same world would otherwise call them.
        w.Patcher().onError.RemoveListener(errorId);
        w.Patcher().onUpdated.RemoveListener(updatedId);
        return a;
    }

    // The client with content 2 installed from the real server.
    std::unique_ptr<ContentWorld> ClientOnVersionTwo() {
        // Publishing 2 makes it the offered version again, even if an earlier round on this server
        // had published 3. The new client starts from its built-in content 1, so 2 counts as an
        // update.
        Publish("2", "second tagline");
        auto w = std::make_unique<ContentWorld>(server.Url(), publicKey);
        Attempt a = TryUpdate(*w);
        EXPECT_TRUE(a.updated);
        EXPECT_TRUE(a.errors.empty());
        // The new data reaches the settings as the game content loads.
        w->Patcher().LoadGame();
        w->Frames(1);
        return w;
    }

    // Checks the running client first and then the same after a restart, which has to find version
    // 2 again from what is on disk. The staging folder must be gone as well, so a refused download
    // leaves no half-unpacked files.
    void ExpectStillOnVersionTwo(ContentWorld& w) {
        EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "2");
        EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "second tagline");
        w.Restart();
        EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "2");
        EXPECT_EQ(w.Settings().GetString("sign_in.subtitle"), "second tagline");
        EXPECT_FALSE(fs::exists(w.Root() / "content" / "staging"));
    }

    ServerProcess server;
    ScratchDirectory scratch;
    fs::path keyFile;
    std::string publicKey;
};

TEST_F(ContentServerTest, GoodUpdateInstallsTheNewContent) {
    auto w = ClientOnVersionTwo();
    EXPECT_EQ(w->Patcher().CurrentVersion().Text(), "2");
    EXPECT_EQ(w->Settings().GetString("sign_in.subtitle"), "second tagline");
    // Installed, the same manifest asks for nothing more.
    Attempt again = TryUpdate(*w);
    // Metadata is still delivered when there is nothing to do; status 0 is what tells this apart
    // from a missing manifest.
    ASSERT_TRUE(again.metadata);
    EXPECT_EQ(again.metadata->updateStatus, 0);
}

TEST_F(ContentServerTest, ContentForANewerBuildRequiresTheStore) {
    // Version 2 is newer than the built-in 1, but a lowest build of 5 is above the client's build
    // 1. The build rule wins, giving status 2 and no download.
    Publish("2", "for build five", 5);
    ContentWorld w(server.Url(), publicKey);
    Attempt a = TryUpdate(w);
    ASSERT_TRUE(a.metadata);
    EXPECT_EQ(a.metadata->updateStatus, 2);
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
}

TEST_F(ContentServerTest, SpoiledDownloadsAreRefusedAndTheOldContentStays) {
    // spoil runs after version 3 is published and changes what the server will hand out.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* exception; // part of the patcher's error for the log
    };
    const std::string v3 = "third tagline";
    // Puts a valid content.toml in front of the extra entries, so the archive can only be refused
    // for the entry that was added.
    auto archiveOf = [](std::vector<Entry> extra) {
        extra.insert(extra.begin(), Entry{"content.toml", "[sign_in]\nsubtitle = \"third tagline\"\n"});
        return ContentFixture::Archive(extra);
    };
    const std::vector<Case> cases = {
        {"hash mismatch",
         [&] {
             // Flips one bit in the middle. The length stays the same, so the size check passes
             // and only the hash can notice.
             std::string bytes = ScratchDirectory::ReadAll(Archive("3"));
             bytes[bytes.size() / 2] ^= 0x20;
             ScratchDirectory::WriteAll(Archive("3"), bytes);
         },
         "SHA-256 does not match"},
        {"truncated archive",
         [&] {
             // Ten bytes short breaks both size and hash; the expected text shows that the size is
             // what gets reported.
             std::string bytes = ScratchDirectory::ReadAll(Archive("3"));
             ScratchDirectory::WriteAll(Archive("3"), bytes.substr(0, bytes.size() - 10));
         },
         "bytes, not"},
        {"archive with ../x",
         [&] {
             // Signed anew with matching size and hash, since otherwise the hash check would
             // refuse the archive before its paths were looked at.
             ServeSigned("3", archiveOf({{"../x", "escaped"}}));
         },
         "leaves the content folder"},
        {"archive with an absolute path",
         [&] {
             ServeSigned("3", archiveOf({{"/tmp/pixora-content-escape", "escaped"}}));
         },
         "leaves the content folder"},
        {"archive with an outside link",
         [&] {
             ServeSigned("3", archiveOf({{"up", "../../..", Kind::Symlink}}));
         },
         "leaves the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round takes a new client to version 2 and publishes 3 again, which puts back the
        // archive the previous round spoiled.
        auto w = ClientOnVersionTwo();
        Publish("3", v3);
        c.spoil();
        Attempt a = TryUpdate(*w);
        // The manifest is valid in these cases, so the update is still offered; the fault shows
        // only once the download is used.
        ASSERT_TRUE(a.metadata);
        EXPECT_FALSE(a.updated);
        ASSERT_EQ(a.errors.size(), 1u);
        EXPECT_NE(a.errors[0].exception.find(c.exception), std::string::npos) << a.errors[0].exception;
        // The exception text is for the log; the player's message must be filled in too.
        EXPECT_FALSE(a.errors[0].message.empty());
        ExpectStillOnVersionTwo(*w);
        // Places where "../x" could have ended up, depending on the folder it was unpacked in.
        EXPECT_FALSE(fs::exists(w->Root() / "x"));
        EXPECT_FALSE(fs::exists(w->Root() / "content" / "x"));
        EXPECT_FALSE(fs::exists("/tmp/pixora-content-escape"));
    }
}

// A manifest whose signature does not verify is not used at all: no update
// is offered, and content 2 stays.
TEST_F(ContentServerTest, BadSignatureIsRefusedAndTheOldContentStays) {
    auto w = ClientOnVersionTwo();
    Publish("3", "third tagline");
    std::string body = ScratchDirectory::ReadAll(Served() / "manifest.json");
    const size_t notes = body.find("Tagline third");
    ASSERT_NE(notes, std::string::npos);
    // "Tagline" and "Forged!" both have 7 characters and need no escaping, so the envelope still
    // parses and only the signature gives the change away.
    body.replace(notes, 7, "Forged!");
    ScratchDirectory::WriteAll(Served() / "manifest.json", body);
    std::vector<std::string> internal;
    w->Patcher().onInternalError.AddListener([&](const std::string& e) { internal.push_back(e); });
    Attempt a = TryUpdate(*w);
    EXPECT_FALSE(a.metadata);
    // The refusal goes to the internal error event, not to onError, because it happens while
    // asking for metadata, before an update has begun.
    ASSERT_EQ(internal.size(), 1u);
    EXPECT_NE(internal[0].find("signature does not verify"), std::string::npos) << internal[0];
    ExpectStillOnVersionTwo(*w);
}

// With nothing published the client simply has no metadata and keeps its built-in content.
TEST_F(ContentServerTest, NothingPublishedIsNoMetadata) {
    ContentWorld w(server.Url(), publicKey);
    Attempt a = TryUpdate(w);
    EXPECT_FALSE(a.metadata);
    EXPECT_EQ(w.Patcher().CurrentVersion().Text(), "1");
}

} // namespace
} // namespace pixora
