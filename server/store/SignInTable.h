#pragma once

#include <optional>
#include <string_view>

namespace pixora::server {

class Database;

// Failed sign-ins per account and per address in fixed windows, for servers
// that share one database: a guesser gets the same allowance whichever
// instance the guesses reach.
class SignInTable {
public:
    enum class Kind { Account = 1, Address = 2 };
    struct Window {
        double start = 0;
        int failures = 0;
    };

    explicit SignInTable(Database& db) : db(db) {}

    std::optional<Window> Find(Kind kind, std::string_view key);
    // Counts one failure: a window older than `windowSeconds` starts again at `now`.
    void Count(Kind kind, std::string_view key, double now, double windowSeconds);
    void Clear(Kind kind, std::string_view key);
    // Drops the windows that ended before `before`.
    void Prune(double before);

private:
    Database& db;
};

} // namespace pixora::server
