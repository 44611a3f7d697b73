// The settled pixels of a map kept as answer text, grown version by version.
#include "server/http/MinedPixelsCache.h"

#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"
#include "server/http/Reply.h"

#include <gtest/gtest.h>

#include <set>

namespace pixora::server {
namespace {

// Feeds the cache hand-made snapshots of one map and reads the resulting text back as records.
// Each snapshot carries a version, the version its settled pixels follow on from, and the pixels
// in mining at that moment. A test passes the cache's latest entry to Extend together with the
// next snapshot, then parses the answer built from the entry and that same snapshot. Settled
// pixels pile up in the entry, while those in mining are taken from the snapshot each time.
Mining Pixel(int64_t id, bool settled) {
    Mining m;
    m.id = id;
    m.mapId = 1;
    m.x = static_cast<int>(id / 100);
    m.y = static_cast<int>(id % 100);
    m.userId = 7;
    m.layer = 1;
    m.startsAt = 1000;
    m.endsAt = 1060;
    m.settled = settled;
    m.quantity = settled ? 1 : 0;
    return m;
}

// A since of -1 goes with a snapshot that holds all settled pixels from the start. Ids from 90000
// keep the pixels in mining apart from the settled ones.
MiningService::MapPixels Version(int64_t version, int64_t since, int64_t firstId, int settledCount,
                                 int miningCount) {
    MiningService::MapPixels pixels;
    pixels.version = version;
    pixels.settledSince = since;
    pixels.now = 1030;
    pixels.map.id = 1;
    for (int i = 0; i < settledCount; ++i)
        pixels.settled.push_back(Pixel(firstId + i, true));
    for (int i = 0; i < miningCount; ++i)
        pixels.unsettled.push_back(Pixel(90000 + i, false));
    return pixels;
}

// Puts the parts in place of the empty list of a blank record and parses the whole, so a missing
// or doubled comma between pieces fails here too.
std::vector<MinePixelData> Answer(const MinedPixelsCache::Entry& entry,
                                  const MiningService::MapPixels& pixels,
                                  std::optional<double> since = std::nullopt) {
    std::string body;
    for (const BodyPart& part :
         Reply::Splice(RecordJson::Write(MinedPixelsOnMap{}),
                       {{"pixels", "[]", MinedPixelsCache::Parts(entry, pixels, since)}}))
        body += part.Text();
    MinedPixelsOnMap read;
    EXPECT_TRUE(RecordJson::Read(body, read)) << body.substr(0, 200);
    return read.pixels;
}

TEST(MinedPixelsCache, GrowsAcrossPiecesVersionByVersion) {
    MinedPixelsCache cache;
    EXPECT_EQ(Answer(*cache.Extend(1, nullptr, Version(3, -1, 0, 0, 0)), Version(3, -1, 0, 0, 0)).size(), 0u);
    const auto first = Version(5, -1, 0, 1500, 2);
    auto entry = cache.Extend(1, cache.Latest(1), first);
    EXPECT_EQ(entry->pieces.size(), 2u);
    EXPECT_EQ(Answer(*entry, first).size(), 1502u);
    // Only the pixels settled since version 5 are read for version 9.
    const auto second = Version(9, 5, 1500, 700, 1);
    entry = cache.Extend(1, cache.Latest(1), second);
    EXPECT_EQ(cache.Latest(1)->version, 9);
    EXPECT_EQ(entry->pieces.size(), 3u);
    std::vector<MinePixelData> all = Answer(*entry, second);
    // 1500 + 700 settled and the one now in mining make 2201. The two in mining at version 5 are
    // gone, since they were never part of the entry.
    ASSERT_EQ(all.size(), 2201u);
    std::set<int> ids;
    for (const MinePixelData& p : all)
        ids.insert(p.id);
    // A set drops repeats, so an equal count shows that no pixel was written twice where the
    // pieces meet.
    EXPECT_EQ(ids.size(), 2201u);
    EXPECT_TRUE(all.back().mining) << "pixels in mining come last, as of now";
    EXPECT_TRUE(all.front().content.has_value());
    // Since a moment: the settled records of minings that ended since, then
    // those in mining.
    std::vector<MinePixelData> recent = Answer(*entry, second, 1061);
    // All settled minings so far ended at 1060, just before the asked 1061. The one in mining is
    // given whatever its end.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_TRUE(recent[0].mining);
    auto late = Version(10, 9, 3000, 2, 0);
    // Of the two new pixels, 3000 and 3001, only the second ends after 1061, so it alone must be
    // picked out of the whole entry.
    late.settled[1].endsAt = 1100;
    entry = cache.Extend(1, cache.Latest(1), late);
    recent = Answer(*entry, late, 1061);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].id, 3001);
    EXPECT_EQ(Answer(*entry, late, 1060).size(), 2202u) << "every mining ended at 1060 or later";
    // An answer of an older snapshot leaves the newer entry in place.
    cache.Extend(1, nullptr, Version(7, -1, 0, 1600, 0));
    EXPECT_EQ(cache.Latest(1)->version, 10);
}

} // namespace
} // namespace pixora::server
