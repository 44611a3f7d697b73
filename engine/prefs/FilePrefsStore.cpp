/*
 * Connects the in-memory entries to one file. Load runs file bytes through Decode and then the
 * parser, while Persist serializes the entries, runs them through Encode and writes them
 * atomically. A flag set by a failed load tells the next write to move the unreadable file aside
 * first.
 */
#include "engine/prefs/FilePrefsStore.h"

#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <cstdio>

namespace pixora {

FilePrefsStore::FilePrefsStore(std::filesystem::path file) : file(std::move(file)) {
    Load();
}

std::optional<std::string> FilePrefsStore::Decode(const std::string& bytes, std::string& why) {
    (void)why;
    return bytes;
}

void FilePrefsStore::Load() {
    auto read = AtomicFile::Read(file, maxFileBytes);
    if (read.status == AtomicFile::ReadStatus::Missing)
        return; // a fresh install
    std::string why;
    std::optional<PrefsEntries> entries;
    if (read.status == AtomicFile::ReadStatus::Ok) {
        if (auto plain = Decode(read.bytes, why)) {
            entries = PrefsEntries::Parse(*plain);
            // Decode gives its own reason when it refuses; an empty one means the bytes decoded
            // but did not parse.
            if (!entries && why.empty())
                why = "not a preference file";
        }
    } else {
        why = read.error;
    }
    if (!entries) {
        badFileOnDisk = true;
        Log::Warning("Prefs: the " + std::string(Kind()) + " store " + file.string() + " cannot be read (" +
                     why + "); it reads as empty and is kept as " + file.string() + ".bad at the next write");
        return;
    }
    Replace(std::move(*entries));
}

bool FilePrefsStore::Persist() {
    std::string error;
    // Cleared up front, so every early return below reports a failed write.
    lastWriteOk = false;
    // Comes before Encode, because a derived store may need the key this step creates.
    if (!PrepareWrite(error)) {
        Log::Error("Prefs: cannot write the " + std::string(Kind()) + " store " + file.string() + ": " +
                   error);
        return false;
    }
    // Encoding precedes the move to .bad, so a failed seal leaves the existing file under its own
    // name.
    auto bytes = Encode(Entries().Serialize());
    if (!bytes) {
        Log::Error("Prefs: cannot seal the " + std::string(Kind()) + " store " + file.string());
        return false;
    }
    if (badFileOnDisk) {
        // Keep the unreadable file for whoever looks into it, rather than
        // replacing it with what this run happens to hold.
        std::filesystem::path aside = file.string() + ".bad";
        // Cleared once moved, so a retry after a failed write does not try to move it again.
        if (std::rename(file.c_str(), aside.c_str()) == 0)
            badFileOnDisk = false;
    }
    if (!AtomicFile::Write(file, *bytes, 0600, error)) {
        Log::Error("Prefs: cannot write the " + std::string(Kind()) + " store: " + error);
        return false;
    }
    badFileOnDisk = false;
    lastWriteOk = true;
    return true;
}

} // namespace pixora
