#pragma once

#include <string_view>

namespace pixora::server {

class Database;

// Failed sign-ins per account and per address in fixed windows, for servers
// that share one database: a guesser gets the same allowance whichever
// instance the guesses reach.
class SignInTable {
public:
    enum class Kind { Account = 1, Address = 2 };

    explicit SignInTable(Database& db) : db(db) {}

    // Counts one failure while the window holds fewer than `limit`, in one
    // statement; false when it holds `limit` already. A window older than
    // `windowSeconds` starts again at `now`.
    bool CountBelow(Kind kind, std::string_view key, int limit, double now, double windowSeconds);
    // Takes back one counted failure.
    void GiveBack(Kind kind, std::string_view key);
    void Clear(Kind kind, std::string_view key);
    // Drops the windows that ended before `before`.
    void Prune(double before);

private:
    Database& db;
};

} // namespace pixora::server
