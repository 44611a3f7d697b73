/*
 * Implements the Statement interface on a sqlite3_stmt that the object owns from constructor to
 * destructor, over a connection it merely borrows.
 */
#pragma once

#include "server/store/Statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pixora::server {

// A statement compiled by SQLite, kept for the life of its connection.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement() override;

    // Declaring Bind here hides the base class's int and optional<double> overloads; the
    // using-declaration below brings them back.
    Statement& Bind(int index, int64_t value) override;
    Statement& Bind(int index, double value) override;
    Statement& Bind(int index, std::string_view value) override;
    Statement& BindBlob(int index, std::string_view bytes) override;
    Statement& BindNull(int index) override;
    using Statement::Bind;

    bool Step() override;
    void Reset() override;

    int64_t Int(int column) const override;
    double Real(int column) const override;
    std::string Text(int column) const override;
    std::string Blob(int column) const override;
    bool IsNull(int column) const override;

private:
    void Check(int rc, const char* what) const;

    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    // An own copy, because error messages quote it long after the constructor's view may have
    // ended.
    std::string sql;
};

} // namespace pixora::server
