#include "server/store/Transaction.h"

#include "server/store/Database.h"

namespace pixora::server {

Transaction::Transaction(Database& db, Kind kind) : db(db) {
    // IMMEDIATE takes the write lock up front, so a writer never finds out
    // half-way through that another connection got there first.
    db.Prepare(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN")->Run();
}

Transaction::~Transaction() {
    if (!open)
        return;
    try {
        db.Prepare("ROLLBACK")->Run();
    } catch (...) {
        // The connection already rolled back on its own (for example after
        // an I/O error); nothing is left to undo.
    }
}

void Transaction::Commit() {
    db.Prepare("COMMIT")->Run();
    open = false;
}

} // namespace pixora::server
