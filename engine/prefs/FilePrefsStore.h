#pragma once

#include "engine/prefs/MemoryPrefsStore.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pixora {

// The plain preference store: the entries as text in one file, rewritten
// atomically on every change. A file that cannot be read or parsed reads as an
// empty store with one log line; it is left untouched until the next successful
// write, which first keeps it beside the new one as <file>.bad.
class FilePrefsStore : public MemoryPrefsStore {
public:
    static constexpr std::string_view defaultFileName = "prefs.txt";
    static constexpr size_t maxFileBytes = 4 * 1024 * 1024;

    explicit FilePrefsStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return file; }
    // True when the last write reached the disk (or nothing was written yet).
    bool LastWriteSucceeded() const { return lastWriteOk; }

protected:
    struct DeferLoad {};
    FilePrefsStore(std::filesystem::path file, DeferLoad) : file(std::move(file)) {}

    // Reads the file and replaces the entries; derived stores call it from
    // their constructor so their Decode is used.
    void Load();
    bool Persist() override;

    // The file form of the serialized entries; the plain store stores them as is.
    virtual std::optional<std::string> Encode(const std::string& plain) { return plain; }
    // The serialized entries inside a file, or nothing with the reason in why.
    virtual std::optional<std::string> Decode(const std::string& bytes, std::string& why);
    // Runs before each write; a derived store makes sure its key exists.
    virtual bool PrepareWrite(std::string& error) { return (void)error, true; }
    // What the store calls itself in log lines.
    virtual std::string_view Kind() const { return "plain"; }

private:
    std::filesystem::path file;
    bool badFileOnDisk = false;
    bool lastWriteOk = true;
};

} // namespace pixora
