/*
 * Gathers the record headers behind one include and names the record types in a single
 * compile-time list, so code that must handle each record can walk AllRecords instead of repeating
 * the names. Some listed types have no include of their own here: ContentPackage, for one, arrives
 * through ContentManifest.h. A new record therefore needs its header reachable from here and its
 * name in the list.
 */
#pragma once

#include "protocol/records/AnalyticsBatch.h"
#include "protocol/records/ChangePassBody.h"
#include "protocol/records/ContentManifest.h"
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
#include "protocol/records/MinedPixelsSinceBody.h"
#include "protocol/records/PixelBodyGet.h"
#include "protocol/records/PlayerIdBody.h"
#include "protocol/records/ServerDebug.h"
#include "protocol/records/SignedManifest.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/SyncDataPlayersBody.h"
#include "protocol/records/SyncDataVersionBody.h"
#include "protocol/records/User.h"
#include "protocol/records/UserIdBody.h"
#include "protocol/records/UserJsonReq.h"
#include "protocol/records/UserLoginBody.h"

namespace pixora {

// Carries types only: the struct is empty, and the names live in the parameter pack R. A template
// that takes RecordList<R...> can deduce the pack and expand it once per record, without creating
// a record object.
template <class... R> struct RecordList {};

// Every wire record. The JSON reader is compiled for each of these; a record
// missing here fails to link when it is read.
using AllRecords =
    RecordList<UserRewards, UserPosCoordinates, User, Coins, MapRewards, MapSettings, MapDataJSON, Maps,
               PixelRewards, ContentRewards, MinePixelData, MinedPixelsOnMap, UsersOnMap, UserPosition,
               SyncData, JamTimerJSON, ServerDebug, UserLoginBody, UserJsonReq, ChangePassBody,
               InviteFriendBody, UserIdBody, PlayerIdBody, MapDataBody, SyncDataBody, MinedPixelsBody,
               MapsListBody, MapListData, CreateMapBody, MapDeleteId, MinePixelBody, PixelBodyGet,
               MineTimerBody, ContentPackage, ContentManifest, SignedManifest, AnalyticsEvent, AnalyticsBatch,
               MinedPixelsSinceBody, SyncDataVersionBody, SyncDataPlayersBody>;

} // namespace pixora
