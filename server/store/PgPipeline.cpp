/*
 * Sends SQL commands over one libpq connection, singly or as a batch in pipeline mode, and hands
 * back their results. Send first reads any answer still owed to SendUnanswered, then takes
 * SendAlone when nothing is queued and SendAll otherwise. SendAll matches answers to commands by
 * position, so both lists must keep the same order. A failure of the exchange itself sets broken,
 * which Usable reports and nothing here sets back.
 */
#include "server/store/PgPipeline.h"

#include "server/store/PgDatabase.h"
#include "server/store/StoreError.h"

#include "engine/Log.h"

#include <libpq-fe.h>

namespace pixora::server {

namespace {

// The values of a command as libpq takes them.
struct Parameters {
    // Holds pointers into the command's strings, so the command must outlive it. An unset value
    // keeps a null pointer, which libpq sends as SQL NULL; an empty string keeps a real pointer
    // with length 0.
    explicit Parameters(const PgPipeline::Command& command)
        : data(command.values.size()), lengths(command.values.size()), formats(command.binary) {
        for (size_t i = 0; i < command.values.size(); ++i) {
            if (command.values[i]) {
                data[i] = command.values[i]->data();
                lengths[i] = static_cast<int>(command.values[i]->size());
            }
        }
        // Formats missing at the end become 0, the text format, since libpq reads one entry per
        // value.
        formats.resize(command.values.size());
    }
    int Count() const { return static_cast<int>(data.size()); }
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
};

bool Succeeded(const pg_result* result) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

pg_result* PgPipeline::Send(const Command* last) {
    Collect();
    if (queued.empty())
        return last ? SendAlone(*last) : nullptr;
    // The queue is emptied before sending, so after a throw the next Send does not repeat these
    // commands.
    std::vector<Command> batch;
    batch.swap(queued);
    return SendAll(batch, last);
}

void PgPipeline::SendUnanswered(const char* text) {
    Collect();
    if (PQsendQuery(conn, text) != 1) {
        Log::Warning(std::string("postgresql: cannot send ") + text + ": " + PQerrorMessage(conn));
        broken = true;
        return;
    }
    unanswered = true;
}

void PgPipeline::Collect() {
    if (!unanswered)
        return;
    unanswered = false;
    // libpq accepts a new command only after PQgetResult has returned null.
    while (pg_result* result = PQgetResult(conn)) {
        // Only a read-only transaction's COMMIT goes unanswered: it had
        // nothing to keep, so a failure costs nothing but this line.
        if (!Succeeded(result))
            Log::Warning(std::string("postgresql: ") + PQresultErrorMessage(result));
        PQclear(result);
    }
}

pg_result* PgPipeline::SendAlone(const Command& command) {
    pg_result* result = nullptr;
    if (command.name.empty()) {
        result = PQexec(conn, command.text.c_str());
    } else {
        const Parameters p(command);
        result = PQexecPrepared(conn, command.name.c_str(), p.Count(), p.data.data(), p.lengths.data(),
                                p.formats.data(), 0);
    }
    PgDatabase::Check(result, conn, command.text);
    return result;
}

bool PgPipeline::Dispatch(const Command& command) {
    // This call uses the extended protocol, which pipeline mode needs and which allows one
    // statement per text.
    if (command.name.empty())
        return PQsendQueryParams(conn, command.text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    const Parameters p(command);
    return PQsendQueryPrepared(conn, command.name.c_str(), p.Count(), p.data.data(), p.lengths.data(),
                               p.formats.data(), 0) == 1;
}

pg_result* PgPipeline::SendAll(std::vector<Command>& batch, const Command* last) {
    // For failures that leave the state of the exchange unknown, so the connection is marked
    // before the throw.
    auto fail = [&](const std::string& what) {
        broken = true;
        throw StoreError("postgresql: " + what + ": " + PQerrorMessage(conn));
    };
    if (PQenterPipelineMode(conn) != 1)
        fail("cannot enter pipeline mode");
    std::vector<const Command*> commands;
    commands.reserve(batch.size() + 1);
    for (const Command& command : batch)
        commands.push_back(&command);
    if (last)
        commands.push_back(last);
    for (const Command* command : commands)
        if (!Dispatch(*command))
            fail("cannot send " + command->text);
    if (PQpipelineSync(conn) != 1)
        fail("cannot send a pipeline");

    // Every answer is read, then the pipeline's end, before anything is
    // thrown: the connection stays ready for its next command.
    std::vector<pg_result*> results(commands.size(), nullptr);
    for (pg_result*& result : results) {
        result = PQgetResult(conn);
        // A command's results end with a null, which has to be read before the next command's
        // answer can be.
        while (pg_result* rest = PQgetResult(conn))
            PQclear(rest);
    }
    // The sync point answers with a result of its own; leaving pipeline mode fails while results
    // are still unread.
    pg_result* end = PQgetResult(conn);
    const bool ended = end && PQresultStatus(end) == PGRES_PIPELINE_SYNC;
    PQclear(end);
    if (!ended || PQexitPipelineMode(conn) != 1)
        broken = true;

    // results.size() stands for no failure. After an error the server skips the commands up to the
    // sync, so answers of good, error, aborted give failed = 1, and the message names the command
    // that caused it.
    size_t failed = results.size();
    for (size_t i = 0; i < results.size() && failed == results.size(); ++i)
        if (!Succeeded(results[i]))
            failed = i;
    if (failed != results.size() || broken) {
        for (size_t i = 0; i < results.size(); ++i)
            if (i != failed)
                PQclear(results[i]);
        if (failed != results.size())
            PgDatabase::Check(results[failed], conn, commands[failed]->text);
        fail("the pipeline did not end");
    }
    // Receivers run only when the whole batch succeeded, and each takes over its result. The
    // answer to last comes after the batch's, so index i fits both lists.
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].receiver)
            batch[i].receiver(results[i]);
        else
            PQclear(results[i]);
    }
    return last ? results.back() : nullptr;
}

} // namespace pixora::server
