// A mined-pixels answer read as it arrives reads as the whole reader reads it,
// and what the whole reader refuses is refused.
#include "map/MinedPixelsReader.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/RecordJson.h"

#include <gtest/gtest.h>

#include <string>

namespace pixora {
namespace {

TEST(MinedPixelsReader, ReadsWhatTheWholeReaderReadsAndRefusesWhatItRefuses) {
    const std::string good =
        R"({"pixels":[{"finish":2.5,"mining":true,"queued":false,"layer":1,"x":3,"y":4,"id":9,"user_id":7,)"
        R"("map_id":5,"content":null},{"x":0,"y":1,"user_id":8,"content":{"reward":{"id":2,"name":"Jam",)"
        R"("code":"jam","cap":0,"prob":15,"low":1,"high":1},"quantity":1}}],"version":"5:10","since":"5:2"})";
    MinedPixelsOnMap whole;
    ASSERT_TRUE(RecordJson::Read(good, whole));
    std::string error;
    auto batch = MinedPixelsReader::Read(good, 7, &error);
    ASSERT_TRUE(batch) << error;
    EXPECT_EQ(batch->version, "5:10");
    EXPECT_EQ(batch->since, "5:2");
    ASSERT_EQ(batch->Size(), 2u);
    ASSERT_EQ(batch->own.size(), 1u);
    EXPECT_EQ(batch->own[0].second, whole.pixels[0]) << "the player's own record is kept as it came";
    MinePixelData other = batch->records[1].Record(batch->rewards);
    EXPECT_EQ(other.content->reward->name, "Jam");
    EXPECT_EQ(other.content->quantity, 1);
    EXPECT_EQ(batch->first, whole.pixels);

    // An entry or member of the wrong kind fails the whole answer.
    for (const std::string& bad :
         {std::string(R"({"pixels":[{"x":"zero"}]})"), std::string(R"({"pixels":[{"x":1}],"version":5})"),
          std::string(R"({"pixels":[{"x":4294967296}]})")}) {
        MinedPixelsOnMap refused;
        EXPECT_FALSE(RecordJson::Read(bad, refused)) << bad;
        EXPECT_FALSE(MinedPixelsReader::Read(bad, 7, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace pixora
