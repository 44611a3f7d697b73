#pragma once

namespace pixora::server {

class Database;
enum class TransactionKind;

// A transaction that rolls back unless committed, so an exception thrown in
// the middle of a request leaves the database as it was.
class Transaction {
public:
    using Kind = TransactionKind;

    Transaction(Database& db, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& db;
    bool open = true;
};

} // namespace pixora::server
