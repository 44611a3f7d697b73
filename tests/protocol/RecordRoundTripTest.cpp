// Every record written by our writer reads back equal, with every field set.
#include "protocol/records/ChangePassBody.h"
#include "protocol/records/CreateMapBody.h"
#include "protocol/records/InviteFriendBody.h"
#include "protocol/records/JamTimerJSON.h"
#include "protocol/records/MapDataBody.h"
#include "protocol/records/MapDeleteId.h"
#include "protocol/records/MapListData.h"
#include "protocol/records/Maps.h"
#include "protocol/records/MapsListBody.h"
#include "protocol/records/MinePixelBody.h"
#include "protocol/records/MineTimerBody.h"
#include "protocol/records/MinedPixelsBody.h"
#include "protocol/records/MinedPixelsOnMap.h"
#include "protocol/records/PixelBodyGet.h"
#include "protocol/records/PlayerIdBody.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/ServerDebug.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/User.h"
#include "protocol/records/UserIdBody.h"
#include "protocol/records/UserJsonReq.h"
#include "protocol/records/UserLoginBody.h"

#include <gtest/gtest.h>

namespace pixora {
namespace {

// Gives every field a distinct non-zero value (two entries per list), so a
// field the writer drops or the reader misplaces shows up as a difference.
void Fill(void* record, const RecordType& type, int& counter) {
    for (const FieldSpec& field : type.fields) {
        void* member = field.member(record);
        ++counter;
        switch (field.kind) {
        case FieldKind::Int32:
            *static_cast<int32_t*>(member) = counter % 2 ? counter : -counter;
            break;
        case FieldKind::Bool:
            *static_cast<bool*>(member) = true;
            break;
        case FieldKind::Double:
            *static_cast<double*>(member) = 1700000000.25 + counter;
            break;
        case FieldKind::Text:
            *static_cast<std::string*>(member) = "t\"\\\n\xC3\xA9" + std::to_string(counter);
            break;
        case FieldKind::Record:
            Fill(field.nested->add(member), field.nested->type(), counter);
            break;
        case FieldKind::List:
            Fill(field.nested->add(member), field.nested->type(), counter);
            Fill(field.nested->add(member), field.nested->type(), counter);
            break;
        }
    }
}

template <class R> class RecordRoundTrip : public testing::Test {};

using AllRecords =
    testing::Types<User, UserRewards, UserPosCoordinates, MapDataJSON, MapSettings, MapRewards, Coins, Maps,
                   SyncData, UsersOnMap, UserPosition, MinePixelData, ContentRewards, PixelRewards,
                   MinedPixelsOnMap, JamTimerJSON, ServerDebug, UserLoginBody, UserJsonReq, ChangePassBody,
                   InviteFriendBody, UserIdBody, PlayerIdBody, MapDataBody, SyncDataBody, MinedPixelsBody,
                   MapsListBody, MapListData, CreateMapBody, MapDeleteId, MinePixelBody, PixelBodyGet,
                   MineTimerBody>;
TYPED_TEST_SUITE(RecordRoundTrip, AllRecords);

TYPED_TEST(RecordRoundTrip, FullRecordReadsBackEqualInBothStyles) {
    TypeParam written;
    int counter = 0;
    Fill(&written, TypeParam::Type(), counter);
    for (auto style : {RecordJson::Style::Compact, RecordJson::Style::Indented}) {
        std::string text = RecordJson::Write(written, style);
        TypeParam read;
        std::string error;
        ASSERT_TRUE(RecordJson::Read(text, read, &error)) << error << "\n" << text;
        EXPECT_TRUE(read == written) << text;
    }
}

TYPED_TEST(RecordRoundTrip, EmptyRecordReadsBackEmpty) {
    std::string text = RecordJson::Write(TypeParam{});
    TypeParam read;
    int counter = 0;
    Fill(&read, TypeParam::Type(), counter);
    ASSERT_TRUE(RecordJson::Read(text, read)) << text;
    EXPECT_TRUE(read == TypeParam{}) << text;
}

} // namespace
} // namespace pixora
