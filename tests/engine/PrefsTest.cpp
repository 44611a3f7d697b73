/*
 * Tests the key-value preference stores in memory, in a plain file and in an encrypted file,
 * together with the text format of their entries. One parameterized test asks the same behaviour
 * of the three kinds; the file tests then reopen stores on the same paths, so what they read must
 * have come from disk. Damage is made by overwriting the files between two opens. A log capture
 * runs alongside, because the number of lines logged is part of the contract: none in normal use,
 * one for a file that cannot be read.
 */
#include "ScratchDirectory.h"
#include "engine/Log.h"
#include "engine/prefs/EncryptedPrefsStore.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsCipher.h"
#include "engine/prefs/PrefsEntries.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits that st_mode also carries, so the result compares directly
// with 0600.
mode_t ModeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

// The same behaviour is asked of every kind of store.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PrefsStore>(const ScratchDirectory&)> open;
};

class PrefsStoreTest : public testing::TestWithParam<StoreKind> {
protected:
    ScratchDirectory dir;
    ScopedLogCapture capture;
};

TEST_P(PrefsStoreTest, KeysValuesAndTypes) {
    auto store = GetParam().open(dir);
    EXPECT_FALSE(store->HasKey("UserTokenData"));
    EXPECT_EQ(store->GetString("UserTokenData", "none"), "none");
    EXPECT_EQ(store->GetInt("UserJoined", 7), 7);

    store->SetString("UserTokenData", "abc.def");
    store->SetInt("UserJoined", 1);
    // The smallest 32-bit int. It is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign is applied.
    store->SetInt("Haptic", -2147483647 - 1);
    EXPECT_TRUE(store->HasKey("UserTokenData"));
    EXPECT_EQ(store->GetString("UserTokenData"), "abc.def");
    EXPECT_EQ(store->GetInt("UserJoined"), 1);
    EXPECT_EQ(store->GetInt("Haptic"), -2147483647 - 1);
    // A key holding the other type reads as the fallback.
    EXPECT_EQ(store->GetInt("UserTokenData", 5), 5);
    EXPECT_EQ(store->GetString("UserJoined", "x"), "x");
    // Setting the other type replaces the entry.
    store->SetString("UserJoined", "yes");
    EXPECT_EQ(store->GetString("UserJoined"), "yes");
    EXPECT_EQ(store->GetInt("UserJoined", 9), 9);

    store->DeleteKey("UserJoined");
    // Deleting a key that was never set is allowed and must not log anything.
    store->DeleteKey("NeverSet");
    EXPECT_FALSE(store->HasKey("UserJoined"));
    EXPECT_TRUE(store->HasKey("UserTokenData"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("UserTokenData"));
    EXPECT_FALSE(store->HasKey("Haptic"));
    // Covers the first open too: for the file-backed kinds a missing file is a normal start, not
    // damage worth a log line.
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    AllStores, PrefsStoreTest,
    testing::Values(
        StoreKind{"Memory", [](const ScratchDirectory&) { return std::make_unique<MemoryPrefsStore>(); }},
        StoreKind{"Plain",
                  [](const ScratchDirectory& d) { return std::make_unique<FilePrefsStore>(d / "p.txt"); }},
        StoreKind{"Encrypted",
                  [](const ScratchDirectory& d) {
                      return std::make_unique<EncryptedPrefsStore>(d / "p.secure", d / "p.key");
                  }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

class FilePrefsTest : public testing::Test {
protected:
    fs::path Data() const { return dir / "prefs.secure"; }
    fs::path Key() const { return dir / "prefs.key"; }
    // Gives a new store each call, with no memory of what an earlier one held.
    std::unique_ptr<EncryptedPrefsStore> Open() {
        return std::make_unique<EncryptedPrefsStore>(Data(), Key());
    }
    void WriteSigned() {
        auto store = Open();
        store->SetString("UserTokenData", token);
        store->SetInt("TutorialPassed", 1);
    }

    ScratchDirectory dir;
    ScopedLogCapture capture;
    // Tab, newline and backslash are the characters the entry format uses itself, so this value is
    // lost or split if escaping breaks. Its first ten characters also serve as the needle in the
    // plaintext search.
    const std::string token = "tok-4f1c9a\twith\ttabs\nand lines \\ and ünïcode";
};

TEST_F(FilePrefsTest, ValuesSurviveReopeningEachStore) {
    WriteSigned();
    {
        FilePrefsStore plain(dir / "prefs.txt");
        plain.SetInt("Haptic", 1);
        // An empty key is a valid key, and the line ending must come back byte for byte instead of
        // being normalized.
        plain.SetString("", "empty key\r\n");
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("UserTokenData"), token);
    EXPECT_EQ(store->GetInt("TutorialPassed"), 1);
    FilePrefsStore plain(dir / "prefs.txt");
    EXPECT_EQ(plain.GetInt("Haptic"), 1);
    EXPECT_EQ(plain.GetString(""), "empty key\r\n");
    // Deleting is persisted too, and no temporary file is left behind.
    store->DeleteAll();
    // The first store is still open here, so the deletion has to reach the disk during DeleteAll
    // and not when the store closes.
    EXPECT_FALSE(Open()->HasKey("UserTokenData"));
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

TEST_F(FilePrefsTest, EncryptedFileHoldsNoPlaintextAndPrivateModes) {
    WriteSigned();
    std::string bytes = ScratchDirectory::ReadAll(Data());
    // Looks for the value, the key names and the format's header, since any of these would show
    // that part of the entries was written unsealed.
    for (const char* needle : {"tok-4f1c9a", "UserTokenData", "TutorialPassed", "pixora-prefs"})
        EXPECT_EQ(bytes.find(needle), std::string::npos) << needle;
    EXPECT_EQ(ScratchDirectory::ReadAll(Key()).size(), PrefsCipher::keyBytes);
    EXPECT_EQ(ModeOf(Key()), 0600u);
    EXPECT_EQ(ModeOf(Data()), 0600u);
    // A fresh nonce each write: the same content never seals to the same bytes.
    Open()->SetInt("TutorialPassed", 2);
    Open()->SetInt("TutorialPassed", 1);
    EXPECT_NE(ScratchDirectory::ReadAll(Data()), bytes);
}

TEST_F(FilePrefsTest, DamagedEncryptedFileReadsEmptyWithOneLogLine) {
    WriteSigned();
    const std::string good = ScratchDirectory::ReadAll(Data());
    const std::string goodKey = ScratchDirectory::ReadAll(Key());
    std::string otherKey(PrefsCipher::keyBytes, 'k');
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    // The offset is captured by value because the parameter is gone when the returned function
    // runs. Flipping the lowest bit is sure to change the byte, whatever it was.
    auto flip = [&](size_t at) {
        return [&, at] {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ 0x01);
            ScratchDirectory::WriteAll(Data(), bad);
        };
    };
    const Damage damages[] = {
        {"nonce byte", flip(3)},
        {"tag byte", flip(PrefsCipher::nonceBytes + 2)},
        {"last byte", flip(good.size() - 1)},
        {"truncated", [&] { ScratchDirectory::WriteAll(Data(), good.substr(0, good.size() - 5)); }},
        {"shorter than a nonce", [&] { ScratchDirectory::WriteAll(Data(), good.substr(0, 10)); }},
        {"empty", [&] { ScratchDirectory::WriteAll(Data(), ""); }},
        {"another key", [&] { ScratchDirectory::WriteAll(Key(), otherKey); }},
        {"key of the wrong size", [&] { ScratchDirectory::WriteAll(Key(), goodKey + "x"); }},
        {"key file missing", [&] { fs::remove(Key()); }},
        {"plain text in place",
         [&] { ScratchDirectory::WriteAll(Data(), "pixora-prefs 1\ns\tUserTokenData\tx\n"); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Both files are restored for each case, because the previous one left a new data file
        // behind and may have replaced or removed the key.
        ScratchDirectory::WriteAll(Data(), good);
        ScratchDirectory::WriteAll(Key(), goodKey);
        damage.apply();
        // Taken after the damage, as the reference for two checks: reading leaves the file alone,
        // and the copy set aside is identical. In the key cases it equals the good file.
        const std::string damaged = ScratchDirectory::ReadAll(Data());
        capture.Sink().Clear();

        auto store = Open();
        EXPECT_FALSE(store->HasKey("UserTokenData"));
        EXPECT_EQ(capture.Sink().Lines().size(), 1u);
        EXPECT_TRUE(capture.Sink().Contains(Data().string()));
        // Reading changes nothing on disk.
        EXPECT_EQ(ScratchDirectory::ReadAll(Data()), damaged);

        // The next write keeps the damaged file aside and starts a readable one.
        store->SetInt("UserJoined", 1);
        EXPECT_EQ(ScratchDirectory::ReadAll(Data().string() + ".bad"), damaged);
        // Reopening also proves that a usable key is on disk again, even where the case had
        // removed it or given it the wrong size.
        EXPECT_EQ(Open()->GetInt("UserJoined"), 1);
        // Still one line: neither setting the old file aside nor the new write and reopen adds
        // another.
        EXPECT_EQ(capture.Sink().Lines().size(), 1u);
        // Removed so that the next case cannot pass on this one's copy.
        fs::remove(Data().string() + ".bad");
    }
}

TEST_F(FilePrefsTest, DamagedPlainFileReadsEmptyWithOneLogLine) {
    const fs::path file = dir / "prefs.txt";
    // In turn: no content, no header, an int that is not a number, and a last line without its
    // newline. The last one looks complete, but accepting it would let a file cut short pass as
    // whole, as 12 cut to 1 would.
    for (const char* bytes :
         {"", "garbage", "pixora-prefs 1\ni\tHaptic\tone\n", "pixora-prefs 1\ni\tHaptic\t1"}) {
        SCOPED_TRACE(bytes);
        ScratchDirectory::WriteAll(file, bytes);
        capture.Sink().Clear();
        FilePrefsStore store(file);
        EXPECT_FALSE(store.HasKey("Haptic"));
        EXPECT_EQ(capture.Sink().Lines().size(), 1u);
        EXPECT_EQ(ScratchDirectory::ReadAll(file), bytes);
    }
}

TEST_F(FilePrefsTest, FailedWriteKeepsValueAndRetriesOnNextChange) {
    const fs::path file = dir / "prefs.txt";
    FilePrefsStore store(file);
    // A folder where the file should be makes the rename fail.
    fs::create_directories(file / "blocker");
    store.SetInt("Haptic", 1);
    EXPECT_FALSE(store.LastWriteSucceeded());
    // The new value stays readable in memory although it never reached the disk.
    EXPECT_EQ(store.GetInt("Haptic"), 1);
    EXPECT_EQ(capture.Sink().Lines().size(), 1u);

    fs::remove_all(file);
    // Skipping the write because the value is equal would leave the disk behind for good, so the
    // failed write has to be remembered.
    store.SetInt("Haptic", 1); // unchanged, but the disk is behind
    EXPECT_TRUE(store.LastWriteSucceeded());
    EXPECT_EQ(FilePrefsStore(file).GetInt("Haptic"), 1);
}

TEST(PrefsEntriesTest, ParseAcceptsOnlyWhatSerializeWrites) {
    PrefsEntries entries;
    entries.Set("a\tb", std::string("line\nnext\\\r"));
    entries.Set("n", -42);
    entries.Set("", std::string());
    auto parsed = PrefsEntries::Parse(entries.Serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, entries);

    // Each text breaks one rule. Numbers must be in the exact form Serialize uses, so +1 and 01
    // fail although they have a value, and 2147483648 is one past the largest int. Unknown or
    // dangling escapes, a raw carriage return, an extra field and a repeated key are refused
    // rather than repaired.
    const char* rejected[] = {
        "pixora-prefs 2\n",
        "pixora-prefs 1",
        "pixora-prefs 1\nx\tk\tv\n",
        "pixora-prefs 1\ni\tk\t+1\n",
        "pixora-prefs 1\ni\tk\t01\n",
        "pixora-prefs 1\ni\tk\t2147483648\n",
        "pixora-prefs 1\ni\tk\t\n",
        "pixora-prefs 1\ns\tk\tv\tw\n",
        "pixora-prefs 1\ns\tk\tbad\\q\n",
        "pixora-prefs 1\ns\tk\ttrailing\\\n",
        "pixora-prefs 1\ns\tk\tcr\r\n",
        "pixora-prefs 1\ns\tk\ta\ns\tk\tb\n",
        "pixora-prefs 1\nsk\n",
    };
    for (const char* text : rejected)
        EXPECT_FALSE(PrefsEntries::Parse(text)) << text;
}

} // namespace
} // namespace pixora
