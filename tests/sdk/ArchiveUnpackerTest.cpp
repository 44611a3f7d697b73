/*
 * Tests the three parts that put downloaded content on disk. The unpacker is fed small archives
 * built in memory, and the checks look both at its answer and at the places an escaping entry
 * would have reached. The store is opened on folders left in the state a crash or a bad state file
 * would leave, and must fall back to what was properly installed, or to nothing. The version tests
 * fix the ordering and the texts that parse to an empty version.
 */
#include "sdk/content/ArchiveUnpacker.h"
#include "sdk/content/ContentStore.h"
#include "tests/engine/ScratchDirectory.h"
#include "tests/support/ContentFixture.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;
using Entry = ContentFixture::Entry;
using Kind = Entry::Kind;

// Every way out of the folder is refused, and refused before anything lands
// outside it; what stays inside (links included) unpacks.
TEST(ArchiveUnpacker, KeepsEveryEntryInsideTheFolder) {
    // ok is the expected answer; what names the case in failure messages.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool ok;
    };
    // Paths are judged by where they lead, not by whether they contain dots: "a/../../x" goes down
    // one level and up two, ending beside the folder.
    const std::vector<Case> cases = {
        {"plain files and folders",
         {{"./", "", Kind::Folder}, {"a/b.toml", "x"}, {"c", "", Kind::Folder}},
         true},
        {"a link to a file inside", {{"a.toml", "x"}, {"b", "a.toml", Kind::Symlink}}, true},
        {"a hard link to a file inside", {{"a.toml", "x"}, {"b", "a.toml", Kind::Hardlink}}, true},
        {"dot-dot in the path", {{"../x", "escaped"}}, false},
        {"dot-dot inside the path", {{"a/../../x", "escaped"}}, false},
        {"an absolute path", {{"/tmp/pixora-escaped-x", "escaped"}}, false},
        {"a link to an absolute target", {{"l", "/etc", Kind::Symlink}}, false},
        {"a link that climbs out", {{"l", "../..", Kind::Symlink}}, false},
        // "a" itself points inside, but ".." from where it leads climbs out.
        {"a link chain that climbs out", {{"a", ".", Kind::Symlink}, {"l", "a/..", Kind::Symlink}}, false},
        {"a write through a link out", {{"l", "../outside", Kind::Symlink}, {"l/x", "escaped"}}, false},
        {"a hard link to a file outside", {{"h", "../outside/x", Kind::Hardlink}}, false},
        {"the same file twice", {{"a", "1"}, {"a", "2"}}, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own scratch folder, so a file left by one cannot affect another. The
        // folder "outside" is a sibling of dest, which makes "../outside/x" a place that could
        // really be written.
        ScratchDirectory scratch;
        const fs::path dest = scratch / "dest";
        fs::create_directories(dest);
        fs::create_directories(scratch / "outside");
        std::string error;
        const bool ok = ArchiveUnpacker::Unpack(ContentFixture::Archive(c.entries), dest, error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        // Checked for the accepted cases too, and needed beside the return value: an unpacker
        // could report failure after it had already written the file.
        EXPECT_FALSE(fs::exists(scratch / "x")) << c.what;
        EXPECT_FALSE(fs::exists(scratch / "outside" / "x")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/pixora-escaped-x")) << c.what;
        if (!c.ok) {
            EXPECT_NE(error, "") << c.what;
        }
    }
}

TEST(ArchiveUnpacker, RefusesBrokenAndOversizedArchives) {
    ScratchDirectory scratch;
    std::string error;
    const std::string archive = ContentFixture::Archive({{"a", std::string(4096, 'x')}});
    EXPECT_FALSE(ArchiveUnpacker::Unpack("not an archive", scratch.Path(), error));
    EXPECT_FALSE(ArchiveUnpacker::Unpack(archive.substr(0, archive.size() / 2), scratch / "half", error));
    // The archive is intact and its one file holds 4096 bytes, so a limit of 1000 is the only
    // reason to refuse it; the check of the message text confirms that.
    ArchiveUnpacker::Limits small;
    small.maxBytes = 1000;
    fs::create_directories(scratch / "big");
    EXPECT_FALSE(ArchiveUnpacker::Unpack(archive, scratch / "big", error, small));
    EXPECT_NE(error.find("more than 1000 bytes"), std::string::npos) << error;
}

// A crash can stop an install at any step before the state file is
// replaced; the next start plays the old content and clears the leftovers.
TEST(ContentStore, AnInstallCutShortLeavesTheInstalledContent) {
    ScratchDirectory scratch;
    const fs::path root = scratch / "content";
    {
        ContentStore store(root);
        std::string error;
        fs::path staging = store.NewStagingFolder(error);
        ScratchDirectory::WriteAll(staging / "content.toml", "[sign_in]\nsubtitle = \"two\"\n");
        // Committing is what makes version 2 the installed one; the steps after it stop short of a
        // commit.
        ASSERT_TRUE(store.CommitVersion(ContentVersion::Parse("2"), staging, error)) << error;
        // Then an update to 3 that dies: one half unpacked, one moved into place
        // but not switched to, and a state file written only to its temporary.
        fs::path unpacked = store.NewStagingFolder(error);
        ScratchDirectory::WriteAll(unpacked / "content.toml", "[sign_in]\nsubtitle = \"thr");
        fs::create_directories(root / "versions" / "v3-deadbeef");
        // The text is cut off as well, as an interrupted write would leave it.
        ScratchDirectory::WriteAll(root / "state.toml.tmp", "version = \"3\"\nfolder = \"v3-dead");
    }
    // Opening the store again stands for the next start. The leftovers must be gone after this,
    // without a further call.
    ContentStore reopened(root);
    EXPECT_EQ(reopened.InstalledVersion().Text(), "2");
    ASSERT_EQ(reopened.ActiveFolders().size(), 1u);
    EXPECT_EQ(ScratchDirectory::ReadAll(reopened.ActiveFolders()[0] / "content.toml"),
              "[sign_in]\nsubtitle = \"two\"\n");
    EXPECT_FALSE(fs::exists(root / "staging"));
    EXPECT_FALSE(fs::exists(root / "versions" / "v3-deadbeef"));
}

TEST(ContentStore, AStateFileNamingForeignFoldersIsNotTrusted) {
    ScratchDirectory scratch;
    const fs::path root = scratch / "content";
    // The states in turn: a folder that climbs out, a folder that does not exist, text that is not
    // TOML, and a package folder that climbs out. Even where the version itself is readable, the
    // result must be an empty version and no folders, not a version without content.
    fs::create_directories(root);
    for (const char* state :
         {"version = \"2\"\nfolder = \"../../etc\"\n", "version = \"2\"\nfolder = \"gone\"\n", "not toml [",
          "version = \"2\"\n[packages]\nx = \"../y\"\n"}) {
        ScratchDirectory::WriteAll(root / "state.toml", state);
        ContentStore store(root);
        EXPECT_TRUE(store.InstalledVersion().IsEmpty()) << state;
        EXPECT_TRUE(store.ActiveFolders().empty()) << state;
    }
}

TEST(ContentVersion, OrdersNumberByNumber) {
    // Parts compare as numbers, so 1.9 comes before 1.10 although its text sorts after it. Missing
    // parts count as zero, which makes 1.0 equal to 1.
    auto v = [](const char* text) { return ContentVersion::Parse(text); };
    EXPECT_LT(v("1.9"), v("1.10"));
    EXPECT_LT(v("2"), v("10"));
    EXPECT_EQ(v("1.0"), v("1"));
    EXPECT_EQ(v("01"), v("1"));
    // An empty version sorts below 0, so having no version stays distinct from having version 0.
    EXPECT_LT(ContentVersion(), v("0"));
    // Malformed text gives an empty version instead of a partly read one. The last has 33 digits,
    // more than a 64-bit integer can hold.
    for (const char* bad : {"", "1.", ".1", "1..2", "v2", "../2", "2 ", "123456789012345678901234567890123"})
        EXPECT_TRUE(v(bad).IsEmpty()) << bad;
}

} // namespace
} // namespace pixora
