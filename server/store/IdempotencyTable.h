#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

class Database;

// First answers of requests that carried an Idempotency-Key, for servers that
// share one database: a repeat that reaches another instance than its first
// gets the first answer too.
class IdempotencyTable {
public:
    struct Kept {
        std::string fingerprint;
        int status = 0;
        std::string contentType;
        std::string body;
    };

    explicit IdempotencyTable(Database& db) : db(db) {}

    std::optional<Kept> Find(std::string_view id, double notBefore);
    // Keeps the first answer for id; a later one for the same id is dropped.
    void Keep(std::string_view id, const Kept& kept, double at);
    void Prune(double before);

private:
    Database& db;
};

} // namespace pixora::server
