#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

class Database;

// Analytics events as the clients sent them: kind, custom user id and the
// event's JSON text, in the order they arrived.
class AnalyticsTable {
public:
    struct Row {
        std::string kind;
        std::string userId;
        std::string event;
    };

    explicit AnalyticsTable(Database& db) : db(db) {}

    void Add(std::string_view kind, std::string_view userId, std::string_view eventJson, double at);
    int64_t Count();
    // Keeps the newest keep rows.
    void TrimTo(int64_t keep);
    // The newest rows, oldest first.
    std::vector<Row> Latest(int64_t count);

private:
    Database& db;
};

} // namespace pixora::server
