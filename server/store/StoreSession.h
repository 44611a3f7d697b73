/*
 * Puts every table of the store behind one object that works on a single connection, so a callback
 * run by Store touches them all in the same transaction. Store::RunIn builds it once the
 * transaction has begun and calls Finish just before the commit.
 */
#pragma once

#include "server/store/AnalyticsTable.h"
#include "server/store/IdempotencyTable.h"
#include "server/store/InviteTable.h"
#include "server/store/MapTable.h"
#include "server/store/PixelTable.h"
#include "server/store/PositionTable.h"
#include "server/store/PresenceTable.h"
#include "server/store/SignInTable.h"
#include "server/store/TokenTable.h"
#include "server/store/UserTable.h"

namespace pixora::server {

class Database;
class MapCellCache;

// The tables of one connection inside one open transaction.
class StoreSession {
public:
    // In `!writer` the parameter hides the member, which is initialised last. MapTable gets the
    // opposite flag: true in Read and Single transactions.
    StoreSession(Database& db, MapCellCache& cells, bool writer)
        : users(db), tokens(db), maps(db, cells, !writer), pixels(db), positions(db), invites(db),
          presence(db), signIns(db), idempotency(db), analytics(db), writer(writer) {}

    bool IsWriter() const { return writer; }
    // Writes what the tables keep back until the transaction ends.
    void Finish() { maps.Flush(); }

    UserTable users;
    TokenTable tokens;
    MapTable maps;
    PixelTable pixels;
    PositionTable positions;
    InviteTable invites;
    PresenceTable presence;
    SignInTable signIns;
    IdempotencyTable idempotency;
    AnalyticsTable analytics;

private:
    bool writer;
};

} // namespace pixora::server
