#include "server/store/PgEventChannel.h"

#include "engine/Log.h"
#include "server/store/PgDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pixora::server {
namespace {

constexpr const char* channelName = "pixora_map_events";
// A notification's payload must stay under 8,000 bytes.
constexpr size_t batchBytes = 7000;

// Takes `count` numbers of the map's sequence and notifies the batch with the
// first of them, in one statement and so in one transaction: the counter
// row's lock is held until the notification is committed.
constexpr const char* sendSql =
    "WITH taken AS (INSERT INTO map_event_counters(map_id, seq) VALUES ($1::bigint, $2::bigint) "
    "ON CONFLICT (map_id) DO UPDATE SET seq = map_event_counters.seq + EXCLUDED.seq RETURNING seq) "
    "SELECT pg_notify($4, $1 || ' ' || (taken.seq - $2::bigint + 1) || chr(10) || $3) FROM taken";

template <class T> bool ReadNumber(std::string_view text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string PgEventChannel::Payload(int mapId, uint64_t firstSeq, std::string_view lines) {
    return std::to_string(mapId) + " " + std::to_string(firstSeq) + "\n" + std::string(lines);
}

bool PgEventChannel::ReadPayload(std::string_view payload, int& mapId, uint64_t& firstSeq,
                                 std::string_view& lines) {
    const size_t newline = payload.find('\n');
    const std::string_view head = payload.substr(0, newline);
    const size_t space = head.find(' ');
    if (newline == std::string_view::npos || space == std::string_view::npos)
        return false;
    if (!ReadNumber(head.substr(0, space), mapId) || !ReadNumber(head.substr(space + 1), firstSeq) ||
        mapId < 0 || firstSeq == 0)
        return false;
    lines = payload.substr(newline + 1);
    return true;
}

PgEventChannel::PgEventChannel(std::string address, Handlers handlers)
    : address(std::move(address)), handlers(std::move(handlers)),
      wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Listening before the first request is served: nothing of this
    // instance's start is missed.
    Open();
    worker = std::thread([this] { Run(); });
}

PgEventChannel::~PgEventChannel() {
    stopping = true;
    {
        std::lock_guard guard(lock);
        stopped.notify_all();
    }
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0)
        Log::Warning("server: the live events' thread could not be woken");
    worker.join();
    if (conn)
        PQfinish(conn);
    close(wakeFd);
}

void PgEventChannel::Send(int mapId, std::string line) {
    {
        std::lock_guard guard(lock);
        if (!listening) {
            ++dropped;
            return;
        }
        queued.emplace_back(mapId, std::move(line));
    }
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0)
        Log::Warning("server: the live events' thread could not be woken");
}

bool PgEventChannel::Open() {
    conn = PgDatabase::Connect(address);
    auto run = [this](const std::string& sql) {
        pg_result* result = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    };
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQsetnonblocking(conn, 0) != 0 ||
        !run("SET application_name = '" + std::string(applicationName) + "'") ||
        !run("SET default_transaction_isolation = 'read committed'") ||
        !run(std::string("LISTEN ") + channelName)) {
        const std::string message = conn ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        conn = nullptr;
        Log::Warning("server: live events cannot listen on " + PgDatabase::Redacted(address) + ": " +
                     message.substr(0, message.find('\n')));
        return false;
    }
    PQsetNoticeProcessor(
        conn, [](void*, const char* message) { Log::Warning(std::string("postgresql: ") + message); },
        nullptr);
    std::lock_guard guard(lock);
    listening = true;
    return true;
}

void PgEventChannel::Close(const std::string& why) {
    Log::Warning("server: live events lost their database connection (" + why + "); connecting again");
    PQfinish(conn);
    conn = nullptr;
    std::lock_guard guard(lock);
    listening = false;
    queued.clear();
}

void PgEventChannel::WaitFor(int milliseconds) {
    std::unique_lock guard(lock);
    stopped.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return stopping.load(); });
}

void PgEventChannel::Run() {
    int backOff = 250;
    while (!stopping) {
        if (!conn) {
            WaitFor(backOff);
            if (stopping || !Open()) {
                backOff = std::min(backOff * 2, 5000);
                continue;
            }
            backOff = 250;
            size_t lost = 0;
            {
                std::lock_guard guard(lock);
                std::swap(lost, dropped);
            }
            Log::Info("server: live events listen again (" + std::to_string(lost) +
                      " events raised meanwhile were not sent)");
            if (handlers.resumed)
                handlers.resumed();
            continue;
        }
        pollfd waits[2] = {{PQsocket(conn), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(waits, 2, 1000) < 0)
            continue;
        if (waits[1].revents & POLLIN) {
            uint64_t count = 0;
            if (read(wakeFd, &count, sizeof count) < 0)
                count = 0;
        }
        if (stopping)
            break;
        if (!Receive() || !SendQueued() || !Receive())
            Close(PQerrorMessage(conn));
    }
}

bool PgEventChannel::Receive() {
    if (PQconsumeInput(conn) != 1 || PQstatus(conn) != CONNECTION_OK)
        return false;
    while (PGnotify* notice = PQnotifies(conn)) {
        int mapId = 0;
        uint64_t firstSeq = 0;
        std::string_view lines;
        if (ReadPayload(notice->extra ? notice->extra : "", mapId, firstSeq, lines))
            handlers.received(mapId, firstSeq, lines);
        else
            Log::Warning("server: a live event notification is not one of ours; ignored");
        PQfreemem(notice);
    }
    return true;
}

bool PgEventChannel::SendQueued() {
    std::vector<std::pair<int, std::string>> taken;
    {
        std::lock_guard guard(lock);
        taken.swap(queued);
    }
    if (taken.empty())
        return true;
    // Each map's lines in their order, cut into batches that fit a payload.
    std::map<int, std::vector<std::string*>> ofMap;
    for (auto& [mapId, line] : taken)
        ofMap[mapId].push_back(&line);
    for (const auto& [mapId, lines] : ofMap) {
        std::string batch;
        int count = 0;
        for (const std::string* line : lines) {
            if (count > 0 && batch.size() + line->size() + 1 > batchBytes) {
                if (!SendBatch(mapId, count, batch))
                    return false;
                batch.clear();
                count = 0;
            }
            if (count > 0)
                batch += '\n';
            batch += *line;
            ++count;
        }
        if (count > 0 && !SendBatch(mapId, count, batch))
            return false;
    }
    return true;
}

bool PgEventChannel::SendBatch(int mapId, int count, const std::string& lines) {
    const std::string map = std::to_string(mapId);
    const std::string number = std::to_string(count);
    const char* values[] = {map.c_str(), number.c_str(), lines.c_str(), channelName};
    pg_result* result = PQexecParams(conn, sendSql, 4, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok && PQstatus(conn) == CONNECTION_OK) {
        // The connection is fine, the statement is not: these events are
        // lost, the next ones may pass.
        const std::string message = PQresultErrorMessage(result);
        Log::Warning("server: live events of map " + map +
                     " could not be sent: " + message.substr(0, message.find('\n')));
        PQclear(result);
        return true;
    }
    PQclear(result);
    return ok;
}

} // namespace pixora::server
