#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pixora::server {

// One prepared statement of either database engine. Values only ever reach
// SQL through Bind, so no text from a request is ever part of a statement's
// text. Parameters are written `?` (numbered in order) or `?N`, and numbered
// from 1; columns from 0.
class Statement {
public:
    virtual ~Statement() = default;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    virtual Statement& Bind(int index, int64_t value) = 0;
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    virtual Statement& Bind(int index, double value) = 0;
    virtual Statement& Bind(int index, std::string_view value) = 0;
    Statement& Bind(int index, const std::optional<double>& value) {
        return value ? Bind(index, *value) : BindNull(index);
    }
    virtual Statement& BindBlob(int index, std::string_view bytes) = 0;
    virtual Statement& BindNull(int index) = 0;

    // Advances to the next row; false when the statement is done. The first
    // call runs the statement.
    virtual bool Step() = 0;
    // Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }
    // Runs a statement that returns no rows and whose effect the caller does
    // not look at, at the latest when its transaction commits (before any
    // later statement of the transaction runs, so those see it). PostgreSQL
    // sends it along with the next statement, saving a round trip; its
    // failure is thrown by that statement or the commit, and Changes() does
    // not count it.
    virtual void Defer() { Run(); }
    // Starts a read with the values bound now: when the statement runs again
    // with the same values in the same transaction, and the transaction
    // wrote nothing in between, its rows are those. On PostgreSQL reads sent
    // one after another go out together, one round trip for all; elsewhere
    // (and outside a transaction) this does nothing and Step runs the read.
    virtual void Send() {}
    // Makes the statement ready for new bindings.
    virtual void Reset() = 0;

    virtual int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::string Blob(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    std::optional<double> OptionalReal(int column) const {
        if (IsNull(column))
            return std::nullopt;
        return Real(column);
    }
};

} // namespace pixora::server
