/*
 * Answers reads from the entries in memory and sends each mutation's result to Changed, which
 * decides whether to persist.
 */
#include "engine/prefs/MemoryPrefsStore.h"

namespace pixora {

int MemoryPrefsStore::GetInt(std::string_view key, int fallback) const {
    // A key holding a string also gives the fallback.
    return entries.Int(key).value_or(fallback);
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto value = entries.String(key);
    return value ? std::move(*value) : std::string(fallback);
}

void MemoryPrefsStore::SetInt(std::string_view key, int value) {
    Changed(entries.Set(key, value));
}

void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    Changed(entries.Set(key, std::string(value)));
}

void MemoryPrefsStore::DeleteKey(std::string_view key) {
    Changed(entries.Erase(key));
}

void MemoryPrefsStore::DeleteAll() {
    Changed(entries.Clear());
}

// Setting an equal value skips the write, unless an earlier one failed and is still owed.
void MemoryPrefsStore::Changed(bool changed) {
    if (changed || needsWrite)
        needsWrite = !Persist();
}

} // namespace pixora
