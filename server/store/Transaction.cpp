#include "server/store/Transaction.h"

#include "server/store/Database.h"

namespace pixora::server {

Transaction::Transaction(Database& db, Kind kind) : db(db) {
    db.Begin(kind);
}

Transaction::~Transaction() {
    if (!open)
        return;
    try {
        db.Rollback();
    } catch (...) {
        // The connection already rolled back on its own (for example after
        // an I/O error); nothing is left to undo.
    }
}

void Transaction::Commit() {
    db.Commit();
    open = false;
}

} // namespace pixora::server
