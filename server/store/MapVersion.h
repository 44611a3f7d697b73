#pragma once

#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace pixora::server {

// Where one write left its mark on a map: the shard of the map's version it
// held and the count it moved that shard to. Rows a write changes (cells,
// settled pixels) carry the mark, so readers find what changed since.
struct MapStamp {
    int shard = 0;
    int64_t version = 0;
};

// A map's version: one counter per shard (map_versions). A write that
// changes the map holds one shard for its transaction and moves it by one,
// so writes of different cells never wait for each other's counter; the
// total moves with every change. Writes of one shard commit in the order of
// their counts, so a snapshot whose shard s reads n sees exactly the marks of
// shard s up to n: the rows changed since an older snapshot are those whose
// mark passes that snapshot's count of their shard.
struct MapVersion {
    std::vector<int64_t> shards;

    int64_t Total() const { return std::accumulate(shards.begin(), shards.end(), int64_t{0}); }
    // Whether no shard of this is past `other`'s (a snapshot this one may
    // grow into).
    bool AtOrBefore(const MapVersion& other) const {
        if (shards.size() != other.shards.size())
            return false;
        for (size_t s = 0; s < shards.size(); ++s)
            if (shards[s] > other.shards[s])
                return false;
        return true;
    }
    // The shards that moved since `older`, each with older's count.
    std::vector<MapStamp> ChangedSince(const MapVersion& older) const {
        std::vector<MapStamp> changed;
        for (size_t s = 0; s < shards.size() && s < older.shards.size(); ++s)
            if (shards[s] > older.shards[s])
                changed.push_back({static_cast<int>(s), older.shards[s]});
        return changed;
    }
    // The SQL condition "a row's mark passes `changed`" for `count` shards
    // of ChangedSince, two parameters (shard, count) each.
    static std::string PassesSql(size_t count, std::string_view shardColumn, std::string_view versionColumn) {
        std::string sql = "(";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                sql += " OR ";
            sql += "(" + std::string(shardColumn) + " = ? AND " + std::string(versionColumn) + " > ?)";
        }
        return sql + ")";
    }
    // Binds `moved` to PassesSql's parameters, from parameter `first` on.
    template <class Statement>
    static void BindPasses(Statement& q, int first, const std::vector<MapStamp>& moved) {
        for (const MapStamp& since : moved) {
            q.Bind(first, since.shard);
            q.Bind(first + 1, since.version);
            first += 2;
        }
    }
};

} // namespace pixora::server
