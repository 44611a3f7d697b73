// Every record reader on arbitrary text: no crash, and whatever reads must
// write back to text that reads as the same record. The writer on arbitrary
// texts: its output always reads back.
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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

template <class R> void Check(std::string_view text) {
    using pixora::RecordJson;
    R record;
    if (!RecordJson::Read(text, record))
        return;
    for (auto style : {RecordJson::Style::Compact, RecordJson::Style::Indented}) {
        std::string written = RecordJson::Write(record, style);
        R again;
        std::string error;
        if (!RecordJson::Read(written, again, &error) || !(again == record)) {
            std::fprintf(stderr, "round trip of %s failed: %s\n%s\n", std::string(R::Type().name).c_str(),
                         error.c_str(), written.c_str());
            std::abort();
        }
    }
}

// Texts typed by the player reach the writer as any bytes: what it writes
// must read back, and writing that again must give the same text.
void CheckWriter(std::string_view text) {
    using pixora::RecordJson;
    pixora::UserLoginBody body;
    body.credential.assign(text);
    body.password.assign(text.substr(text.size() / 2));
    std::string written = RecordJson::Write(body);
    pixora::UserLoginBody back;
    std::string error;
    if (!RecordJson::Read(written, back, &error) || RecordJson::Write(back) != written) {
        std::fprintf(stderr, "writer output does not read back: %s\n%s\n", error.c_str(), written.c_str());
        std::abort();
    }
}

template <class... R> void CheckAll(std::string_view text) {
    (Check<R>(text), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pixora;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckAll<User, UserRewards, UserPosCoordinates, MapDataJSON, MapSettings, MapRewards, Coins, Maps,
             SyncData, UsersOnMap, UserPosition, MinePixelData, ContentRewards, PixelRewards,
             MinedPixelsOnMap, JamTimerJSON, ServerDebug, UserLoginBody, UserJsonReq, ChangePassBody,
             InviteFriendBody, UserIdBody, PlayerIdBody, MapDataBody, SyncDataBody, MinedPixelsBody,
             MapsListBody, MapListData, CreateMapBody, MapDeleteId, MinePixelBody, PixelBodyGet,
             MineTimerBody>(text);
    CheckWriter(text);
    return 0;
}
