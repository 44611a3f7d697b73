#include "server/store/SchemaMigrator.h"

#include "server/store/Database.h"
#include "server/store/StoreError.h"
#include "server/store/Transaction.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace pixora::server {

const std::vector<std::vector<std::string_view>>& SchemaMigrator::Migrations() {
    static const std::vector<std::vector<std::string_view>> migrations = {
        // 1: accounts, maps, minings, positions, social records.
        {
            R"(CREATE TABLE users(
                id INTEGER PRIMARY KEY,
                username TEXT NOT NULL,
                username_key TEXT NOT NULL UNIQUE,
                email TEXT NOT NULL,
                email_key TEXT NOT NULL UNIQUE,
                password_hash TEXT NOT NULL,
                dev INTEGER NOT NULL DEFAULT 0,
                created_at REAL NOT NULL,
                last_login REAL,
                last_online REAL,
                last_mined REAL,
                loc_map_id INTEGER NOT NULL,
                jam INTEGER NOT NULL,
                coin_aur INTEGER NOT NULL,
                coin_lucky INTEGER NOT NULL,
                fruit INTEGER NOT NULL,
                jam_anchor REAL,
                bonus_at REAL,
                push_player_id TEXT NOT NULL DEFAULT ''))",
            R"(CREATE TABLE tokens(
                hash BLOB PRIMARY KEY,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at REAL NOT NULL) WITHOUT ROWID)",
            "CREATE INDEX tokens_user ON tokens(user_id)",
            R"(CREATE TABLE maps(
                id INTEGER PRIMARY KEY,
                name TEXT NOT NULL,
                x_size INTEGER NOT NULL,
                y_size INTEGER NOT NULL,
                users INTEGER NOT NULL,
                active INTEGER NOT NULL,
                available_on REAL,
                created_at REAL NOT NULL,
                cells BLOB NOT NULL,
                cells_version INTEGER NOT NULL DEFAULT 0))",
            R"(CREATE TABLE map_rewards(
                map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
                rule_id INTEGER NOT NULL,
                name TEXT NOT NULL,
                code TEXT NOT NULL,
                cap INTEGER NOT NULL,
                prob INTEGER NOT NULL,
                low INTEGER NOT NULL,
                high INTEGER NOT NULL,
                left_count INTEGER NOT NULL,
                PRIMARY KEY(map_id, rule_id)) WITHOUT ROWID)",
            R"(CREATE TABLE pixels(
                id INTEGER PRIMARY KEY,
                map_id INTEGER NOT NULL REFERENCES maps(id),
                x INTEGER NOT NULL,
                y INTEGER NOT NULL,
                user_id INTEGER NOT NULL REFERENCES users(id),
                layer INTEGER NOT NULL,
                starts_at REAL NOT NULL,
                ends_at REAL NOT NULL,
                reduced REAL NOT NULL DEFAULT 0,
                settled INTEGER NOT NULL DEFAULT 0,
                reward_rule INTEGER,
                quantity INTEGER NOT NULL DEFAULT 0,
                UNIQUE(map_id, x, y)))",
            "CREATE INDEX pixels_pending_map ON pixels(map_id, ends_at) WHERE settled = 0",
            "CREATE INDEX pixels_pending_user ON pixels(user_id, ends_at) WHERE settled = 0",
            R"(CREATE TABLE fruit_pickups(
                id INTEGER PRIMARY KEY,
                map_id INTEGER NOT NULL REFERENCES maps(id),
                x INTEGER NOT NULL,
                y INTEGER NOT NULL,
                user_id INTEGER NOT NULL REFERENCES users(id),
                quantity INTEGER NOT NULL,
                at REAL NOT NULL))",
            R"(CREATE TABLE positions(
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                map_id INTEGER NOT NULL REFERENCES maps(id),
                trail TEXT NOT NULL,
                PRIMARY KEY(user_id, map_id)) WITHOUT ROWID)",
            R"(CREATE TABLE email_invites(
                inviter_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                email_key TEXT NOT NULL,
                email TEXT NOT NULL,
                created_at REAL NOT NULL,
                PRIMARY KEY(inviter_id, email_key)) WITHOUT ROWID)",
            R"(CREATE TABLE friend_referrals(
                inviter_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                invitee_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at REAL NOT NULL,
                PRIMARY KEY(inviter_id, invitee_id)) WITHOUT ROWID)",
            R"(CREATE TABLE map_subscriptions(
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                map_id INTEGER NOT NULL REFERENCES maps(id),
                created_at REAL NOT NULL,
                PRIMARY KEY(user_id, map_id)) WITHOUT ROWID)",
        },
        // 2: who was seen where, for servers that share one database.
        {
            R"(CREATE TABLE presence(
                user_id INTEGER NOT NULL PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
                map_id INTEGER NOT NULL,
                last_seen REAL NOT NULL,
                persisted_at REAL NOT NULL DEFAULT 0,
                trail TEXT NOT NULL))",
            "CREATE INDEX presence_map ON presence(map_id, last_seen)",
        },
        // 3: failed sign-ins, for servers that share one database.
        {
            R"(CREATE TABLE sign_in_windows(
                kind INTEGER NOT NULL,
                key TEXT NOT NULL,
                start REAL NOT NULL,
                failures INTEGER NOT NULL,
                PRIMARY KEY(kind, key)))",
        },
        // 4: first answers of repeatable requests, for servers that share one database.
        {
            R"(CREATE TABLE idempotent_answers(
                id BLOB NOT NULL PRIMARY KEY,
                fingerprint BLOB NOT NULL,
                status INTEGER NOT NULL,
                content_type TEXT NOT NULL,
                body BLOB NOT NULL,
                stored_at REAL NOT NULL))",
            "CREATE INDEX idempotent_answers_age ON idempotent_answers(stored_at)",
        },
        // 5: analytics events the clients send in batches.
        {
            R"(CREATE TABLE analytics_events(
                id INTEGER PRIMARY KEY,
                received_at REAL NOT NULL,
                kind TEXT NOT NULL,
                user_id TEXT NOT NULL,
                event TEXT NOT NULL))",
        },
        // 6: the players of a map found by the map alone. Every sync moves its
        // sighting's time: with the time out of the index, the row is updated
        // in place (a heap-only update on PostgreSQL) and no sync adds an index
        // entry that later reads of the map must step over.
        {
            "DROP INDEX presence_map",
            "CREATE INDEX presence_on_map ON presence(map_id)",
        },
        // 7: idempotent answers found by a hash of caller, path and key, with
        // sealed bodies and claims (status 0) taken before a request runs. The
        // rows of before were keyed by bearer tokens and held new ones in the
        // clear: they go.
        {
            "DROP TABLE idempotent_answers",
            R"(CREATE TABLE idempotent_answers(
                id BLOB NOT NULL PRIMARY KEY,
                fingerprint BLOB NOT NULL,
                status INTEGER NOT NULL,
                content_type TEXT NOT NULL,
                body BLOB NOT NULL,
                stored_at REAL NOT NULL))",
            "CREATE INDEX idempotent_answers_age ON idempotent_answers(stored_at)",
        },
        // 8: a map's cells in rows of 1024 (MapTable::chunkCells), so that a
        // change of one cell writes one small row instead of the whole map.
        // `version` is the map's cells_version at the row's last change: a
        // reader that holds the cells of an older version reads only the
        // rows changed since.
        {
            R"(CREATE TABLE map_chunks(
                map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
                chunk INTEGER NOT NULL,
                version INTEGER NOT NULL,
                cells BLOB NOT NULL,
                PRIMARY KEY(map_id, chunk)))",
            "CREATE INDEX map_chunks_changed ON map_chunks(map_id, version)",
            R"(WITH RECURSIVE n(i) AS (
                SELECT 0 UNION ALL
                SELECT i + 1 FROM n WHERE i < (SELECT max(length(cells)) FROM maps) / 1024)
            INSERT INTO map_chunks(map_id, chunk, version, cells)
            SELECT m.id, n.i, m.cells_version, substr(m.cells, n.i * 1024 + 1, 1024)
            FROM maps m JOIN n ON n.i * 1024 < length(m.cells))",
            "ALTER TABLE maps DROP COLUMN cells",
        },
        // 9: the map's cells_version at which a pixel was settled, so that
        // the settled pixels of a map held at one version are brought up to
        // date by reading those settled since.
        {
            "ALTER TABLE pixels ADD COLUMN settled_version INTEGER NOT NULL DEFAULT 0",
            "CREATE INDEX pixels_settled_map ON pixels(map_id, settled_version) WHERE settled = 1",
        },
        // 10: a map's version and reward totals in 32 shards
        // (MapTable::versionShards), so that writes of different cells of one
        // map do not take turns on one row. The version is the sum of the
        // shards' counts; rows of cells and settled pixels record the shard
        // and count of their last change. Shard 0 starts at the old version,
        // so every mark stored before stays valid; each total is split evenly.
        {
            R"(CREATE TABLE map_versions(
                map_id INTEGER NOT NULL REFERENCES maps(id) ON DELETE CASCADE,
                shard INTEGER NOT NULL,
                version INTEGER NOT NULL,
                PRIMARY KEY(map_id, shard)) WITHOUT ROWID)",
            R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 31)
            INSERT INTO map_versions(map_id, shard, version)
            SELECT m.id, n.i, CASE WHEN n.i = 0 THEN m.cells_version ELSE 0 END FROM maps m, n)",
            R"(CREATE TABLE map_reward_shares(
                map_id INTEGER NOT NULL,
                shard INTEGER NOT NULL,
                rule_id INTEGER NOT NULL,
                left_count INTEGER NOT NULL,
                PRIMARY KEY(map_id, shard, rule_id),
                FOREIGN KEY(map_id, rule_id) REFERENCES map_rewards(map_id, rule_id) ON DELETE CASCADE)
                WITHOUT ROWID)",
            R"(WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 31)
            INSERT INTO map_reward_shares(map_id, shard, rule_id, left_count)
            SELECT r.map_id, n.i, r.rule_id,
                r.left_count / 32 + CASE WHEN n.i < r.left_count % 32 THEN 1 ELSE 0 END
            FROM map_rewards r, n)",
            "ALTER TABLE map_rewards DROP COLUMN left_count",
            "ALTER TABLE map_chunks ADD COLUMN shard INTEGER NOT NULL DEFAULT 0",
            "DROP INDEX map_chunks_changed",
            "CREATE INDEX map_chunks_changed ON map_chunks(map_id, shard, version)",
            "ALTER TABLE pixels ADD COLUMN settled_shard INTEGER NOT NULL DEFAULT 0",
            "DROP INDEX pixels_settled_map",
            "CREATE INDEX pixels_settled_map ON pixels(map_id, settled_shard, settled_version) WHERE settled "
            "= 1",
            "ALTER TABLE maps DROP COLUMN cells_version",
        },
        // 11: the last number of each map's live events, which the server
        // instances sharing a PostgreSQL database take their numbers from.
        {
            "CREATE TABLE map_event_counters(map_id INTEGER NOT NULL PRIMARY KEY, seq INTEGER NOT NULL)",
        },
    };
    return migrations;
}

// Walks the text once, and at each position either swaps a listed phrase or copies one character.
// Matching is case-sensitive and knows nothing of SQL quoting, so a listed word inside a string
// literal would be swapped too. "id INTEGER PRIMARY KEY" becomes an identity column, but "user_id
// INTEGER NOT NULL PRIMARY KEY" only becomes BIGINT, because the longer phrase must match without
// a break.
std::string SchemaMigrator::ForPostgres(std::string_view sql) {
    // The first match wins, so the longer phrase must stand before plain INTEGER. The other way
    // round, an id column would turn into "BIGINT PRIMARY KEY", and inserts that leave out the id
    // would fail.
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"INTEGER PRIMARY KEY", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {"INTEGER", "BIGINT"},
        {"REAL", "DOUBLE PRECISION"},
        {"BLOB", "BYTEA"},
        {" WITHOUT ROWID", ""},
    };
    auto isWordChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    std::string out;
    out.reserve(sql.size() + 64);
    for (size_t i = 0; i < sql.size();) {
        bool replaced = false;
        // A phrase may not start in the middle of a word. The check looks at the source text, not
        // at the output. The entry for WITHOUT ROWID begins with a space, so it matches only where
        // the character before that space is no letter or underscore, such as the closing
        // parenthesis of a table.
        if (i == 0 || !isWordChar(sql[i - 1])) {
            for (const auto& [from, to] : words) {
                const size_t end = i + from.size();
                // substr stops at the end of the text, so a phrase that no longer fits simply
                // compares unequal, and sql[end] is read only after a match that ends before the
                // last character. The check of that character keeps a longer word such as INTEGERS
                // whole.
                if (sql.substr(i, from.size()) == from && (end == sql.size() || !isWordChar(sql[end]))) {
                    out += to;
                    // Jumping past the phrase means replaced text is never scanned again.
                    i = end;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += sql[i++];
    }
    return out;
}

namespace {

void RunSchemaStatement(Database& db, std::string_view sql) {
    if (db.Kind() == Database::Engine::Postgres)
        db.Execute(SchemaMigrator::ForPostgres(sql));
    else
        db.Execute(sql);
}

} // namespace

// Creates the version table when it is missing, so even this query needs a connection that may
// write. Each migration adds a row, and the highest one counts.
int SchemaMigrator::CurrentVersion(Database& db) {
    RunSchemaStatement(db, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    auto query = db.Prepare("SELECT max(version) FROM schema_version");
    // max() over an empty table still returns one row, holding NULL. That is a new database,
    // reported as version 0.
    if (!query->Step() || query->IsNull(0))
        return 0;
    return static_cast<int>(query->Int(0));
}

int SchemaMigrator::Migrate(Database& db, int upTo) {
    const bool postgres = db.Kind() == Database::Engine::Postgres;
    if (postgres) {
        // Server processes starting together migrate one after the other:
        // the lock is held until the transaction that reads the version ends.
        db.Execute("BEGIN");
        db.Execute("SELECT pg_advisory_xact_lock(7305218)");
    }
    int before = 0;
    try {
        before = CurrentVersion(db);
        if (before > LatestVersion())
            throw StoreError("database " + db.Path() + " has schema version " + std::to_string(before) +
                             ", newer than this server's " + std::to_string(LatestVersion()));
        for (int version = before + 1; version <= std::min(upTo, LatestVersion()); ++version) {
            std::optional<Transaction> tx;
            if (!postgres)
                tx.emplace(db, Transaction::Kind::Write);
            for (std::string_view sql : Migrations()[static_cast<size_t>(version - 1)])
                RunSchemaStatement(db, sql);
            db.Prepare("INSERT INTO schema_version(version) VALUES (?)")->Bind(1, version).Run();
            if (tx)
                tx->Commit();
        }
    } catch (...) {
        if (postgres)
            db.Rollback();
        throw;
    }
    if (postgres)
        db.Execute("COMMIT");
    return before;
}

} // namespace pixora::server
