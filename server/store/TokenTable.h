#pragma once

#include <optional>
#include <string_view>

namespace pixora::server {

class Database;

// Sign-in tokens, kept only as hashes: a copy of the database lets nobody in.
class TokenTable {
public:
    explicit TokenTable(Database& db) : db(db) {}

    void Insert(std::string_view hash, int userId, double at);
    std::optional<int> FindUser(std::string_view hash);
    // Signs the player out everywhere except on the token given.
    void DeleteOthers(int userId, std::string_view keepHash);

private:
    Database& db;
};

} // namespace pixora::server
