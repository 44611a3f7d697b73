#pragma once

#include "server/store/Query.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace pixora::server {

// One SQLite connection with its prepared statements, cached by their text so
// each statement is compiled once per connection.
class Database {
public:
    enum class Mode { ReadWrite, ReadOnly };
    enum class Durability { Normal, Full };

    // Opens (and for ReadWrite creates) the file, in WAL mode with foreign
    // keys on. Throws StoreError when the file cannot be opened.
    Database(const std::string& path, Mode mode, Durability durability);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The cached statement for this text, ready for binding.
    Query Prepare(std::string_view sql);
    // Runs a statement without parameters or rows (schema changes, pragmas).
    void Execute(std::string_view sql);

    int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* Handle() const { return db; }
    const std::string& Path() const { return path; }

private:
    sqlite3* db = nullptr;
    std::string path;
    // Looked up by the text as given, without making a string of it first.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> statements;
};

} // namespace pixora::server
