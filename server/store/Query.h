#pragma once

#include "server/store/Statement.h"

namespace pixora::server {

// A cached statement borrowed for one use: it is reset when the borrow ends,
// so no half-read statement keeps a read snapshot open past its transaction.
class Query {
public:
    explicit Query(Statement& statement) : statement(&statement) {}
    ~Query() {
        if (statement)
            statement->Reset();
    }
    Query(Query&& other) noexcept : statement(other.statement) { other.statement = nullptr; }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;

    Statement* operator->() const { return statement; }
    Statement& operator*() const { return *statement; }

private:
    Statement* statement;
};

} // namespace pixora::server
