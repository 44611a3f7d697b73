#pragma once

#include <string_view>
#include <vector>

namespace pixora::server {

class Database;

// Brings a database file to the schema this build expects. Each migration
// runs once, in order, inside its own transaction together with the version
// bump, so a file is always at one whole version.
class SchemaMigrator {
public:
    // The statements of each version, oldest first; version N is entry N-1.
    static const std::vector<std::vector<std::string_view>>& Migrations();
    static int LatestVersion() { return static_cast<int>(Migrations().size()); }

    // Returns the version the file was at before. Throws StoreError when the
    // file was written by a newer build (a downgrade would lose data).
    static int Migrate(Database& db);
    static int CurrentVersion(Database& db);
};

} // namespace pixora::server
