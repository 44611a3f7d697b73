// The store on either engine: schema versions, transactions and the cell cache.
#include "server/store/Store.h"
#include "server/game/TrailWriter.h"
#include "server/store/SchemaMigrator.h"
#include "server/store/StoreError.h"
#include "tests/support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <random>
#include <thread>

namespace pixora::server {
namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("pixora-store-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        path = PostgresCluster::StoreForTest(dir / "server.db");
        if (path.empty())
            GTEST_SKIP() << PostgresCluster::WhyNot();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    int AddMap(Store& store, const std::string& cells) {
        GameMap map;
        map.name = "Test";
        map.xSize = 1;
        map.ySize = static_cast<int>(cells.size());
        map.rewards = {{1, "Empty", "empty", 0, 1, 0, 0, 0}};
        return store.Write([&](StoreSession& s) { return s.maps.Insert(map, cells); });
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(StoreTest, MigratesOnceAndRefusesNewerFiles) {
    {
        Store store(StoreOptions{path});
        EXPECT_EQ(store.SchemaVersionBefore(), 0);
    }
    {
        Store store(StoreOptions{path});
        EXPECT_EQ(store.SchemaVersionBefore(), SchemaMigrator::LatestVersion());
    }
    {
        auto db = Database::Open(path, Database::Mode::ReadWrite, Database::Durability::Normal);
        db->Prepare("INSERT INTO schema_version(version) VALUES (?)")
            ->Bind(1, SchemaMigrator::LatestVersion() + 1)
            .Run();
    }
    EXPECT_THROW(Store(StoreOptions{path}), StoreError);
}

TEST_F(StoreTest, AThrowingWriteChangesNothing) {
    Store store(StoreOptions{path});
    int id = AddMap(store, std::string(4, '\1'));
    EXPECT_THROW(store.Write([&](StoreSession& s) {
        s.maps.SetCell(id, 2, 0);
        s.maps.SetActive(id, false);
        throw StoreError("disk trouble");
    }),
                 StoreError);
    store.Read([&](StoreSession& s) {
        EXPECT_TRUE(s.maps.Find(id)->active);
        EXPECT_EQ(s.maps.Cells(id)->text, "1|1|1|1");
    });
}

TEST_F(StoreTest, CellChangesReachReadersThroughTheCache) {
    Store store(StoreOptions{path});
    int id = AddMap(store, std::string("\1\2\1", 3));
    EXPECT_EQ(store.Read([&](StoreSession& s) { return s.maps.Cells(id)->text; }), "1|2|1");
    store.Write([&](StoreSession& s) {
        s.maps.SetCell(id, 1, 1);
        EXPECT_EQ(s.maps.Cells(id)->text, "1|1|1") << "the writer sees its own change";
    });
    EXPECT_EQ(store.Read([&](StoreSession& s) { return s.maps.Cells(id)->text; }), "1|1|1");
    // A rolled-back change never reaches the cache.
    EXPECT_THROW(store.Write([&](StoreSession& s) {
        s.maps.SetCell(id, 0, 0);
        s.maps.Cells(id);
        throw StoreError("abort");
    }),
                 StoreError);
    EXPECT_EQ(store.Read([&](StoreSession& s) { return s.maps.Cells(id)->text; }), "1|1|1");
    store.Write([&](StoreSession& s) { s.maps.SetCell(id, 2, 0); });
    EXPECT_EQ(store.Read([&](StoreSession& s) { return s.maps.Cells(id)->text; }), "1|1|0");
    EXPECT_THROW(store.Write([&](StoreSession& s) { s.maps.SetCell(id, 3, 0); }), StoreError)
        << "out of range";
}

TEST_F(StoreTest, RewardTotalsReachReadersThroughTheCache) {
    Store store(StoreOptions{path});
    int id = AddMap(store, std::string("\1\1", 2));
    auto left = [&] {
        return store.Read([&](StoreSession& s) { return s.maps.Find(id)->rewards.at(0).left; });
    };
    store.Read([&](StoreSession& s) { s.maps.Cells(id); }); // the reader caches cells and rules
    store.Write([&](StoreSession& s) { s.maps.SetShare(id, 1, 7); });
    EXPECT_EQ(left(), 7);
    store.Read([&](StoreSession& s) { s.maps.Cells(id); });
    EXPECT_THROW(store.Write([&](StoreSession& s) {
        s.maps.SetShare(id, 1, 3);
        EXPECT_EQ(s.maps.Find(id)->rewards.at(0).left, 3) << "the writer sees its own change";
        throw StoreError("abort");
    }),
                 StoreError);
    EXPECT_EQ(left(), 7);
}

// A database of the layout that kept a map's cells in one value of its row
// (made by that server: tests/server/data/make-cells-in-the-map-row.sh) keeps
// every map through the migration to rows of cells, and its cells change
// one by one afterwards.
TEST_F(StoreTest, MigrationToRowsOfCellsKeepsEveryMap) {
    const std::filesystem::path old = dir / "old.db";
    std::filesystem::copy_file("tests/server/data/cells-in-the-map-row.db", old);
    struct OldMap {
        int id;
        int64_t version;
        std::string cells;
    };
    std::vector<OldMap> maps;
    std::map<std::pair<int, int>, int> totals; // map and rule: left
    {
        auto db = Database::Open(old.string(), Database::Mode::ReadWrite, Database::Durability::Normal);
        ASSERT_EQ(SchemaMigrator::CurrentVersion(*db), 6);
        auto q = db->Prepare("SELECT id, cells_version, cells FROM maps ORDER BY id");
        while (q->Step())
            maps.push_back({static_cast<int>(q->Int(0)), q->Int(1), q->Blob(2)});
        auto rules = db->Prepare("SELECT map_id, rule_id, left_count FROM map_rewards");
        while (rules->Step())
            totals[{static_cast<int>(rules->Int(0)), static_cast<int>(rules->Int(1))}] =
                static_cast<int>(rules->Int(2));
    }
    ASSERT_EQ(maps.size(), 5u);
    if (PostgresCluster::TestsUsePostgres()) {
        // The same maps in a PostgreSQL database of that layout.
        auto db = Database::Open(path, Database::Mode::ReadWrite, Database::Durability::Normal);
        SchemaMigrator::Migrate(*db, 6);
        for (const OldMap& map : maps)
            db->Prepare("INSERT INTO maps(id, name, x_size, y_size, users, active, created_at, cells, "
                        "cells_version) VALUES (?, 'Old', 1, ?, 1, 1, 0, ?, ?)")
                ->Bind(1, map.id)
                .Bind(2, static_cast<int64_t>(map.cells.size()))
                .BindBlob(3, map.cells)
                .Bind(4, map.version)
                .Run();
    } else {
        std::filesystem::copy_file(old, path);
    }
    Store store(StoreOptions{path});
    EXPECT_EQ(store.SchemaVersionBefore(), 6);
    store.Read([&](StoreSession& s) {
        for (const OldMap& map : maps) {
            auto cells = s.maps.Cells(map.id);
            ASSERT_TRUE(cells) << map.id;
            EXPECT_EQ(cells->bytes, map.cells) << map.id;
            EXPECT_EQ(cells->text, MapCells::TextOf(map.cells)) << map.id;
            EXPECT_EQ(cells->version, map.version) << map.id;
        }
        if (!PostgresCluster::TestsUsePostgres()) { // the maps alone were copied there
            EXPECT_EQ(s.pixels.SettledOnMapSince(5).size(), 2u) << "the minings settled on the 37 x 59 map";
            ASSERT_FALSE(totals.empty());
            for (const OldMap& map : maps) {
                const std::vector<RewardRule> rules = s.maps.Find(map.id).value_or(GameMap{}).rewards;
                for (const RewardRule& rule : rules)
                    EXPECT_EQ(rule.left, (totals[{map.id, rule.id}])) << map.id << " " << rule.name;
            }
        }
    });
    // The last cell of the 37 x 59 map lies in a short third row.
    const OldMap& odd = maps.back();
    const int64_t last = static_cast<int64_t>(odd.cells.size()) - 1;
    store.Read([&](StoreSession& s) { s.maps.Cells(odd.id); }); // cached before the changes
    store.Write([&](StoreSession& s) {
        s.maps.SetCell(odd.id, last, 2);
        s.maps.SetCell(odd.id, 0, 0);
        EXPECT_TRUE(s.maps.ReplaceCell(odd.id, 1024, static_cast<uint8_t>(odd.cells[1024]), 2));
        EXPECT_FALSE(s.maps.ReplaceCell(odd.id, 1025, static_cast<uint8_t>(odd.cells[1025] + 1), 2));
    });
    std::string expected = odd.cells;
    expected[static_cast<size_t>(last)] = 2;
    expected[0] = 0;
    expected[1024] = 2;
    store.Read([&](StoreSession& s) {
        auto cells = s.maps.Cells(odd.id);
        EXPECT_EQ(cells->bytes, expected);
        EXPECT_EQ(cells->text, MapCells::TextOf(expected));
        EXPECT_GT(cells->version, odd.version);
        GameMap map = *s.maps.Find(odd.id);
        for (int64_t index : {int64_t{0}, int64_t{1024}, last})
            EXPECT_EQ(
                s.maps.Cell(odd.id, static_cast<int>(index / map.ySize), static_cast<int>(index % map.ySize)),
                static_cast<uint8_t>(expected[static_cast<size_t>(index)]));
        EXPECT_EQ(s.maps.Cell(odd.id, map.xSize, 0), std::nullopt) << "outside the map";
        EXPECT_EQ(s.maps.Cell(odd.id, 0, map.ySize), std::nullopt) << "outside the map";
        EXPECT_EQ(s.maps.Cell(odd.id, -1, 0), std::nullopt) << "outside the map";
    });
}

// Two writes of different cells of one map on PostgreSQL: the second
// commits while the first still holds its transaction (before, both took
// the map's row), and a reader that held the cells of before sees both
// changes, each marked with the shard its write held.
TEST_F(StoreTest, WritesOfDifferentCellsOfOneMapDoNotWaitForEachOther) {
    if (!PostgresCluster::TestsUsePostgres())
        GTEST_SKIP() << "one writer at a time on SQLite";
    Store store(StoreOptions{path});
    int id = AddMap(store, std::string(3000, '\1'));
    const int64_t before = store.Read([&](StoreSession& s) { return s.maps.Cells(id)->version; });
    std::promise<void> claimed, secondDone;
    std::thread first([&] {
        store.WriteLocked([&](StoreSession& s) {
            s.maps.SetCell(id, 5, 0);
            s.maps.SetShare(id, 1, 0);
            s.maps.Cells(id); // what it wrote has reached the database
            claimed.set_value();
            secondDone.get_future().wait_for(std::chrono::seconds(10));
        });
    });
    claimed.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    store.WriteLocked([&](StoreSession& s) {
        s.maps.SetCell(id, 2500, 0);
        s.maps.SetShare(id, 1, 0);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    secondDone.set_value();
    first.join();
    store.Read([&](StoreSession& s) {
        auto cells = s.maps.Cells(id);
        EXPECT_EQ(cells->version, before + 2);
        std::string expected(3000, '\1');
        expected[5] = expected[2500] = 0;
        EXPECT_EQ(cells->bytes, expected);
    });
}

// A capped total shared out among the shards: writes at once never give
// more than the map holds, and one write after another gathers the parts
// of the other shards until the map holds none.
TEST_F(StoreTest, SharedTotalsGiveExactlyWhatTheMapHolds) {
    Store store(StoreOptions{path});
    GameMap map;
    map.name = "Test";
    map.xSize = 1;
    map.ySize = 4;
    map.rewards = {{1, "Aur Coin", "aur", 45, 1, 1, 1, 45}};
    const int id = store.Write([&](StoreSession& s) { return s.maps.Insert(map, std::string(4, '\1')); });
    std::atomic<int> given = 0;
    auto take = [&] {
        return store.WriteLocked([&](StoreSession& s) {
            const int total = s.maps.Find(id)->rewards.at(0).left;
            const int left = s.maps.Share(id, 1, total, 1);
            if (left <= 0)
                return false;
            s.maps.SetShare(id, 1, left - 1);
            ++given;
            return true;
        });
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 4; ++i)
                take();
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(given.load(), 45);
    while (take()) {
    }
    EXPECT_EQ(given.load(), 45);
    EXPECT_EQ(store.Read([&](StoreSession& s) { return s.maps.Find(id)->rewards.at(0).left; }), 0);
}

// The log is copied into the main file off the request path; were that copy
// missing, the log would grow by every commit (here some 50 MB).
TEST_F(StoreTest, LogStaysBoundedUnderManyCommits) {
    if (PostgresCluster::TestsUsePostgres())
        GTEST_SKIP() << "SQLite's write-ahead log only";
    Store store(StoreOptions{path});
    int mapId = AddMap(store, std::string(20000, '1'));
    // Back to back, as on a machine too busy to run the copying thread.
    for (int i = 0; i < 6000; ++i)
        store.Write([&](StoreSession& s) { s.maps.SetCell(mapId, (i * 4099) % 20000, i % 2 ? 0 : 1); });
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), 24u * 1024 * 1024);
    std::string cells = store.Read([&](StoreSession& s) { return s.maps.Cells(mapId)->bytes; });
    EXPECT_EQ(cells[(5999 * 4099) % 20000], 0);
}

// Reads sent early are only ever the answer to the same read in the same
// transaction; writes deferred to the commit are in place by then, and a
// deferred write that fails fails its transaction.
TEST_F(StoreTest, RequestsAfterADatabaseRestartGetNewConnections) {
    if (!PostgresCluster::TestsUsePostgres())
        GTEST_SKIP() << "a restart of the PostgreSQL server";
    Store store(StoreOptions{path});
    const int map = AddMap(store, "ab");
    auto count = [&] { return store.Read([&](StoreSession& s) { return s.maps.Count(); }); };
    // Several requests at once leave several connections in the pool.
    std::vector<std::thread> readers;
    std::barrier together(8);
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&] {
            store.Read([&](StoreSession& s) {
                together.arrive_and_wait();
                s.maps.Find(map);
            });
        });
    for (std::thread& reader : readers)
        reader.join();

    ASSERT_TRUE(PostgresCluster::Shared()->Restart());
    // Every pooled connection was closed by the restart: none of them is
    // handed to a request, each of which would fail.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(count(), 1) << "request " << i << " after the restart";
    EXPECT_NO_THROW(store.Write([&](StoreSession& s) { s.maps.Find(map); }));
}

TEST_F(StoreTest, EarlyReadsAndDeferredWritesKeepTheirTransaction) {
    Store store(StoreOptions{path});
    auto add = [&](const std::string& name) {
        return store.Write([&](StoreSession& s) {
            Player player;
            player.username = name;
            player.email = name + "@example.com";
            return s.users.Insert(player, name, name + "@example.com", "hash");
        });
    };
    const int ann = add("ann"), bob = add("bob");
    auto jamOf = [&](int id) {
        return store.Read([&](StoreSession& s) { return s.users.Find(id)->counters.jam; });
    };
    auto setJam = [&](Store& through, int id, int jam) {
        through.Write([&](StoreSession& s) {
            Player player = *s.users.Find(id);
            player.counters.jam = jam;
            s.users.Update(player);
            EXPECT_EQ(s.users.Find(id)->counters.jam, jam) << "a deferred write is seen by the next read";
        });
    };
    setJam(store, ann, 3);
    setJam(store, bob, 4);
    store.Read([&](StoreSession& s) {
        s.users.PrefetchFind(ann);
        EXPECT_EQ(s.users.Find(bob)->counters.jam, 4) << "other values: not the early rows";
        EXPECT_EQ(s.users.Find(ann)->counters.jam, 3);
    });
    // Sent early and never read: the rows must not outlive their
    // transaction, even when the same read comes next on the connection.
    store.Read([&](StoreSession& s) { s.users.PrefetchFind(ann); });
    Store other(StoreOptions{path});
    setJam(other, ann, 7);
    EXPECT_EQ(jamOf(ann), 7);
    // Rows read early, then a write: the next read is made again.
    store.Write([&](StoreSession& s) {
        Player player = *s.users.Find(ann);
        s.users.PrefetchFind(ann);
        player.counters.jam = 9;
        s.users.Update(player);
        EXPECT_EQ(s.users.Find(ann)->counters.jam, 9);
    });

    // A deferred write that breaks a key fails the transaction at its commit.
    EXPECT_THROW(store.Write([&](StoreSession& s) {
        PositionTrail trail;
        trail.Push({1, 1});
        s.positions.Put(ann, 999, trail);
    }),
                 StoreError);
    EXPECT_EQ(jamOf(ann), 9) << "the connection still serves";
}

TEST_F(StoreTest, PositionTrailText) {
    PositionTrail trail;
    trail.Push({3, 4});
    EXPECT_EQ(PositionTable::Encode(trail), "-1,-1 -1,-1 -1,-1 -1,-1 3,4");
    EXPECT_EQ(PositionTable::Decode(PositionTable::Encode(trail)), trail);
    EXPECT_FALSE(PositionTable::Decode("garbage").has_value());
}

TEST_F(StoreTest, TrailWriterKeepsGoodStepsOfABatchWithABadOne) {
    Store store(StoreOptions{path});
    int mapId = AddMap(store, std::string("\1\1", 2));
    int userId = store.Write([&](StoreSession& s) {
        Player player;
        player.username = "Ann";
        player.email = "ann@example.com";
        return s.users.Insert(player, "ann", "ann@example.com", "hash");
    });
    TrailWriter trails(store);
    PositionTrail first, second;
    first.Push({0, 0});
    second.Push({0, 1});
    EXPECT_THROW(trails.Put(userId, 999, first), StoreError) << "no such map";

    // While the writer is busy, steps queue up; the next batch holds a bad
    // step and a good one, and only the bad one fails.
    std::atomic<bool> release{false};
    std::thread busy([&] {
        store.Write([&](StoreSession&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread leader([&] { trails.Put(userId, mapId, first); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<bool> badFailed{false};
    std::thread bad([&] {
        try {
            trails.Put(userId + 1000, mapId, first);
        } catch (const StoreError&) {
            badFailed = true;
        }
    });
    std::atomic<bool> goodFailed{false};
    std::thread good([&] {
        try {
            trails.Put(userId, mapId, second);
        } catch (const StoreError&) {
            goodFailed = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
    for (std::thread* t : {&busy, &leader, &bad, &good})
        t->join();
    EXPECT_TRUE(badFailed.load());
    EXPECT_FALSE(goodFailed.load());
    auto stored = store.Read([&](StoreSession& s) { return s.positions.Find(userId, mapId); });
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Newest(), (CellPos{0, 1}));
}

} // namespace
} // namespace pixora::server
