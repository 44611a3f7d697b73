#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pixora::server {

// Statements bound for one PostgreSQL connection that need not cost a round
// trip each. What is queued (a transaction's BEGIN, writes whose outcome is
// only wanted at COMMIT) goes out with the next statement whose rows are
// read, in pipeline mode: the server runs them in order, as if sent one by
// one, and the client waits once for all the answers.
class PgPipeline {
public:
    // One statement: a prepared one by name with its values (text format,
    // or binary where `binary` says so), or a text without parameters.
    struct Command {
        std::string name; // empty: `text` itself is sent
        std::string text; // the statement, for messages too
        std::vector<std::optional<std::string>> values;
        std::vector<int> binary;
        // Takes a queued command's good result (rows read early); without
        // one the result is only checked.
        std::function<void(pg_result*)> receiver;
    };

    explicit PgPipeline(pg_conn* conn) : conn(conn) {}
    PgPipeline(const PgPipeline&) = delete;
    PgPipeline& operator=(const PgPipeline&) = delete;

    void Queue(Command command) { queued.push_back(std::move(command)); }
    size_t Queued() const { return queued.size(); }
    void Clear() { queued.clear(); }

    // Sends the queued commands and then `last` (if any) in one round trip.
    // Returns the result of `last` (the caller clears it), else null; throws
    // StoreConflict or StoreError for the first command that failed, after
    // every answer was read.
    pg_result* Send(const Command* last);
    // Sends a text whose answer nobody waits for (the COMMIT of a read-only
    // transaction); the answer is read before the connection's next command.
    void SendUnanswered(const char* text);
    // False once the connection cannot be trusted with another command.
    bool Usable() const { return !broken; }

private:
    void Collect();
    pg_result* SendAlone(const Command& command);
    bool Dispatch(const Command& command);
    pg_result* SendAll(std::vector<Command>& batch, const Command* last);

    pg_conn* conn;
    std::vector<Command> queued;
    bool unanswered = false;
    bool broken = false;
};

} // namespace pixora::server
