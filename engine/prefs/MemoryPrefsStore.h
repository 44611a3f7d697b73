#pragma once

#include "engine/prefs/PrefsEntries.h"
#include "engine/prefs/PrefsStore.h"

namespace pixora {

// A preference store held in memory only: what tests and the headless world use.
// File-backed stores derive from it and write through on every change.
class MemoryPrefsStore : public PrefsStore {
public:
    bool HasKey(std::string_view key) const override { return entries.Has(key); }
    int GetInt(std::string_view key, int fallback = 0) const override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
    void SetInt(std::string_view key, int value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    const PrefsEntries& Entries() const { return entries; }

protected:
    // Called after every change; file-backed stores write the entries here and
    // return whether the write reached the disk.
    virtual bool Persist() { return true; }
    void Replace(PrefsEntries loaded) { entries = std::move(loaded); }

private:
    void Changed(bool changed);

    PrefsEntries entries;
    // A write that failed leaves memory ahead of the file; the next change
    // writes again even if it changes nothing.
    bool needsWrite = false;
};

} // namespace pixora
