// The HTTP layer where the routes do not reach: content codings as the
// client's libcurl decodes them, many idle kept-alive connections, slow and
// oversized bodies.
#include "server/store/Database.h"
#include "tests/server/PlayFixture.h"
#include "tests/server/RawConnection.h"
#include "tests/support/PostgresCluster.h"

#include <curl/curl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace pixora::server::test {
namespace {

// One answer as CurlPost saw it; the status stays 0 when no response arrived.
struct Fetched {
    long status = 0;
    std::string encoding; // Content-Encoding, empty for none
    std::string body;     // decoded
};

// libcurl may deliver a body in many pieces, so each is appended. Returning anything but the
// number of bytes given would make libcurl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line, line end included and without a closing null. Header
// names ignore case, so the prefix is lowered before the comparison: "Content-Encoding: gzip\r\n"
// leaves "gzip" in the output string. Other lines are passed over, but still reported as consumed.
size_t NoteEncoding(char* data, size_t size, size_t count, void* out) {
    std::string_view line(data, size * count);
    constexpr std::string_view name = "content-encoding:";
    if (line.size() > name.size()) {
        std::string lower(line.substr(0, name.size()));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == name) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' '))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
                value.remove_suffix(1);
            *static_cast<std::string*>(out) = std::string(value);
        }
    }
    return size * count;
}

// A POST through libcurl, asking with `accept` as its Accept-Encoding list
// ("" = every coding this libcurl decodes, as the game client asks; null =
// no Accept-Encoding at all).
Fetched CurlPost(int port, const std::string& path, const std::string& body, const std::string& token,
                 const char* accept, const std::string& extraHeader = {}) {
    Fetched fetched;
    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    // curl_slist_append copies the text, so the temporary string may go. The list itself is only
    // referenced by the handle and has to live until the transfer is done.
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    if (!extraHeader.empty())
        headers = curl_slist_append(headers, extraHeader.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers);
    // Setting the fields is what makes this a POST. libcurl keeps only the pointer and measures
    // the body with strlen, so `body` must outlive the transfer and hold no null byte.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
    if (accept)
        curl_easy_setopt(easy.get(), CURLOPT_ACCEPT_ENCODING, accept);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &fetched.body);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, NoteEncoding);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &fetched.encoding);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 20L);
    CURLcode done = curl_easy_perform(easy.get());
    curl_slist_free_all(headers);
    // A failed transfer marks the test as failed but does not end it; the caller still gets
    // whatever had arrived.
    EXPECT_EQ(done, CURLE_OK) << curl_easy_strerror(done);
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &fetched.status);
    return fetched;
}

using HttpLayer = PlayFixture;

// The answer without any Accept-Encoding is the reference: each coding must decode to the same
// bytes, before and after a mining. A coded copy left over from the old map would differ from the
// reference in the second round.
TEST_F(HttpLayer, MapAnswersReadTheSameInEveryCodingAcrossAChangeOfTheMap) {
    struct Case {
        const char* accept;
        const char* picked;
    };
    // `picked` is the Content-Encoding expected, empty for an uncoded answer. In the last row q=0
    // and q=0.000 both forbid their coding, which leaves deflate.
    const Case cases[] = {
        {"", "zstd"}, // the game client's list
        {"gzip", "gzip"},
        {"zstd", "zstd"},
        {"deflate", "deflate"},
        {"identity", ""},
        {"br", ""}, // never brotli
        {"zstd;q=0, gzip;q=0.000, deflate", "deflate"},
    };
    TestPlayer ann = Register("Ann");
    const std::string sync = R"({"map_id":1,"map_x":3,"map_y":4})";
    const std::string map = R"({"map_id":1})";
    // Returns the uncoded bodies in the order asked: index 0 is the sync answer, index 1 the map
    // answer.
    auto readAll = [&](const std::string& when) {
        std::vector<std::string> plain;
        for (const auto& [path, body] :
             {std::pair{PathOf(Endpoint::Sync), sync}, {PathOf(Endpoint::Map), map}}) {
            Fetched identity = CurlPost(api->Port(), path, body, ann.token, nullptr);
            EXPECT_EQ(identity.status, 200) << path;
            EXPECT_EQ(identity.encoding, "") << path;
            for (const Case& c : cases) {
                Fetched coded = CurlPost(api->Port(), path, body, ann.token, c.accept);
                EXPECT_EQ(coded.encoding, c.picked)
                    << when << " " << path << " asking \"" << c.accept << "\"";
                // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not two
                // whole maps.
                EXPECT_TRUE(coded.body == identity.body)
                    << when << " " << path << " asking \"" << c.accept << "\": " << coded.body.size()
                    << " bytes against " << identity.body.size();
            }
            plain.push_back(identity.body);
        }
        return plain;
    };

    auto [x, y] = CellsWith(1, CellValue::Fruit, 1).front();
    // Cells run through y first, 100 to each x: the cell x=3, y=4 is number 304, and its digit
    // stands at 608.
    size_t at = 2 * static_cast<size_t>(x * 100 + y); // one digit and a "|" per cell
    std::vector<std::string> before = readAll("before");
    EXPECT_EQ(Read<SyncData>({200, before[0]}).map_data.substr(at, 1), "2");
    MineOk(ann, x, y); // a fruit is picked at once: the cell turns to soil
    std::vector<std::string> after = readAll("after");
    EXPECT_EQ(Read<SyncData>({200, after[0]}).map_data.substr(at, 1), "1")
        << "the shared piece follows the change";
}

// Both requests carry the same key and body, so the second is the repeat. The size check makes
// sure the answer is a large one, and the bodies are compared after decoding.
TEST_F(HttpLayer, AReplayedAnswerInPartsComesBackWhole) {
    TestPlayer ann = Register("Ann");
    const std::string body = R"({"map_id":1,"map_x":3,"map_y":4})";
    Fetched first =
        CurlPost(api->Port(), PathOf(Endpoint::Sync), body, ann.token, "", "Idempotency-Key: k-1");
    Fetched again =
        CurlPost(api->Port(), PathOf(Endpoint::Sync), body, ann.token, "", "Idempotency-Key: k-1");
    EXPECT_EQ(again.status, 200);
    EXPECT_GT(first.body.size(), 10000u);
    EXPECT_TRUE(again.body == first.body) << again.body.size() << " bytes against " << first.body.size();
}

// Starts with the settings a test sets first.
class HttpLayerLimits : public PlayFixture {
protected:
    HttpLayerLimits() { startInSetUp = false; }
};

// Another connection holds what Ann's writes need (her row on PostgreSQL,
// the one writer on SQLite) and her writes hold every store thread while
// they wait for it: another player's profile still answers at once, on the
// threads of the reads, and so does hers, with a mining of hers due.
TEST_F(HttpLayerLimits, ReadsAnswerWhileEveryStoreThreadWaitsOnALockedWrite) {
    // Two store threads against the three writes below: two writes can occupy both threads while
    // the third queues.
    http.storeThreads = 2;
    Start();
    TestPlayer ann = Register("Ann");
    TestPlayer bea = Register("Bea");
    // A mining of Ann's that has ended waits to be settled.
    const auto [x, y] = CellsWith(OpenMapId(), CellValue::Soil, 1).at(0);
    MineOk(ann, x, y);
    // One second past the mining time, so the mining is due but no request has settled it yet.
    clock.Advance(settings.mining.miningSeconds + 1);
    auto holder = Database::Open(databaseAddress, Database::Mode::ReadWrite, Database::Durability::Normal);
    if (PostgresCluster::TestsUsePostgres()) {
        holder->Execute("BEGIN");
        holder->Execute("SELECT id FROM users WHERE id = " + std::to_string(ann.id) + " FOR UPDATE");
    } else {
        // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would leave it free
        // until the first write.
        holder->Execute("BEGIN IMMEDIATE");
    }
    std::vector<std::future<int>> writes;
    for (int i = 0; i < 3; ++i)
        writes.push_back(std::async(std::launch::async, [&] {
            // Each write has a client of its own, so the three do not queue behind one another on
            // one connection. The 30 s timeout leaves room for the wait on the lock.
            httplib::Client own("127.0.0.1", api->Port());
            own.set_read_timeout(30, 0);
            auto result = own.Post(PathOf(Endpoint::JamBonus).c_str(),
                                   httplib::Headers{{"Authorization", "Bearer " + ann.token}},
                                   "{\"user_id\":" + std::to_string(ann.id) + "}", "application/json");
            return result ? result->status : 0;
        }));
    // Lets the writes reach the lock before the read is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The lock is held until the COMMIT further down, so a read that had to wait for one of the
    // blocked writes would overrun the 2 s.
    const auto asked = std::chrono::steady_clock::now();
    Answer profile = Get(PathOf(Endpoint::Validate), bea.token);
    EXPECT_EQ(profile.status, 200) << profile.body;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    if (PostgresCluster::TestsUsePostgres()) {
        // Her own profile, whose settling waits for her row: the request
        // that holds it settles her, and the profile is read as it stands.
        const auto own = std::chrono::steady_clock::now();
        EXPECT_EQ(Get(PathOf(Endpoint::Validate), ann.token).status, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - own, std::chrono::seconds(2));
    }
    // Releases the writes. Their statuses are not checked; get() only waits for them, as the
    // lambdas refer to locals of this test.
    holder->Execute("COMMIT");
    for (auto& w : writes)
        w.get();
}

TEST_F(HttpLayerLimits, IdleKeptAliveConnectionsDoNotStopANewClientSigningIn) {
    constexpr int idle = 2000;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // 2 * 2000 + 512 = 4512 descriptors, the 512 being room for everything else the process has
    // open.
    rlim_t needed = 2 * idle + 512; // both ends live in this process
    if (limit.rlim_max < needed)
        GTEST_SKIP() << "the open-file limit is " << limit.rlim_max;
    rlimit raised = limit;
    // Only the soft limit is raised, which needs no privilege up to the hard limit checked above;
    // a limit that is already higher stays.
    raised.rlim_cur = std::max(limit.rlim_cur, needed);
    setrlimit(RLIMIT_NOFILE, &raised);
    // Long enough that the first connections are not dropped as idle while the later ones are
    // still being opened.
    http.keepAliveSeconds = 60;
    Start();

    const std::string health = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < idle; ++i) {
        auto connection = std::make_unique<RawConnection>();
        ASSERT_TRUE(connection->Open(api->Port()) && connection->Send(health)) << i;
        // A full request and answer on each connection makes it a kept-alive one, not merely one
        // that has just been opened.
        ASSERT_NE(connection->ReadAnswer().find(" 200 "), std::string::npos) << i;
        connections.push_back(std::move(connection));
    }
    TestPlayer ann = Register("Ann");
    Answer signIn = Post(PathOf(Endpoint::Login), R"({"credential":"Ann","password":"password1"})");
    EXPECT_EQ(signIn.status, 200) << signIn.body;
    // The idle ones are still there, kept alive.
    for (size_t i : {size_t{0}, connections.size() - 1}) {
        // The first connection has idled longest and the last shortest.
        ASSERT_TRUE(connections[i]->Send(health));
        EXPECT_NE(connections[i]->ReadAnswer().find(" 200 "), std::string::npos) << i;
    }
    // Both ends are closed before the old limit returns.
    connections.clear();
    Stop();
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Counts the descriptors this process has open.
rlim_t OpenDescriptors() {
    rlim_t open = 0;
    // The iterator has the directory open itself, so its own descriptor is counted too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    return open;
}

// The server runs once under the normal limit to create the account, then again under the lowered
// one. Ann's connection is made before the crowd arrives and has to keep working throughout.
TEST_F(HttpLayerLimits, ConnectionsBeyondTheOpenFileLimitAreRefusedWhileTheOthersAreServed) {
    Start();
    TestPlayer ann = Register("Ann");
    ASSERT_EQ(SyncAnswer(ann, 1, 2, 2).status, 200);
    Stop();
    // A limit that leaves room for the reserve and about 60 connections.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    rlimit lowered = limit;
    // Counted while the server is stopped, so the 190 cover all that the next start and this test
    // open: with 40 open now, the limit becomes 230.
    lowered.rlim_cur = OpenDescriptors() + 190;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    Start();
    ASSERT_EQ(SyncAnswer(ann, 1, 2, 3).status, 200); // the kept-alive client

    // Far more connections than that, from another process.
    int ready[2];
    // The child writes one byte here once it has tried all its connections.
    ASSERT_EQ(pipe(ready), 0);
    // A process of its own keeps the crowd's ends out of this process's descriptor count. The
    // child inherits the lowered limit, so some of its opens may fail; their results are ignored.
    pid_t crowd = fork();
    if (crowd == 0) {
        // Has the kernel kill the child if the parent dies first, so no crowd is left behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<RawConnection> many(400);
        for (RawConnection& c : many)
            c.Open(api->Port());
        char done = 1;
        [[maybe_unused]] ssize_t n = write(ready[1], &done, 1);
        // Holds the connections open until the kill. _exit would leave without running the exit
        // handlers copied from the test process.
        pause();
        _exit(0);
    }
    // Ends the child on every way out of the test, a failed ASSERT included. The check for a
    // positive pid matters twice: a second Reap does nothing, and a failed fork's -1 never reaches
    // kill(), where it would address every process the user may signal.
    struct Reaper {
        pid_t pid;
        void Reap() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            pid = -1;
        }
        ~Reaper() { Reap(); }
    } reaper{crowd};
    // With the parent's write end closed, a child that dies early gives an end of file and fails
    // the ASSERT; otherwise read() would wait forever.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    RawConnection late;
    // Opening can succeed even here, as the kernel completes the handshake before the server
    // accepts. The refusal therefore shows as a close.
    ASSERT_TRUE(late.Open(api->Port()));
    EXPECT_TRUE(late.ClosedWithin(3000)) << "a connection beyond the limit is closed, not left waiting";
    for (int i = 0; i < 5; ++i) {
        Answer sync = SyncAnswer(ann, 1, 3, 3 + i);
        EXPECT_EQ(sync.status, 200) << sync.body;
    }
    // Killing the child closes its connections; the pause below gives the server time to notice
    // and free their descriptors.
    reaper.Reap();
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RawConnection after;
    ASSERT_TRUE(after.Open(api->Port()) && after.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_NE(after.ReadAnswer().find(" 200 "), std::string::npos) << "served again once connections closed";
    Stop();
    setrlimit(RLIMIT_NOFILE, &limit);
}

// The 40 bytes come about 250 ms apart, some 10 s in all, so no single gap reaches the 1 s read
// timeout. Being cut off within 5 s shows that the time for the whole body is bounded, not just
// each read.
TEST_F(HttpLayerLimits, ABodySentAByteAtATimeIsCutOffWithoutHoldingUpOthers) {
    http.readTimeoutSeconds = 1;
    Start();
    TestPlayer ann = Register("Ann");
    RawConnection slow;
    ASSERT_TRUE(slow.Open(api->Port()));
    ASSERT_TRUE(slow.Send("POST " + PathOf(Endpoint::Sync) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + ann.token +
                          "\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n"));
    auto start = std::chrono::steady_clock::now();
    bool cutOff = false;
    for (int sent = 0; sent < 40 && !cutOff; ++sent) {
        // Others are answered meanwhile.
        EXPECT_EQ(Get(ApiServer::healthPath).status, 200);
        // The wait for a close also sets the pace of the bytes. A failed send counts as cut off
        // too.
        cutOff = !slow.Send(" ") || slow.ClosedWithin(250);
    }
    EXPECT_TRUE(cutOff || slow.ClosedWithin(2000)) << "the slow body still holds its connection";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpLayer, ChunkedBodiesMeetTheBodyLimitAsTheyArrive) {
    TestPlayer ann = Register("Ann");
    auto head = [&](const std::string& path) {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + ann.token +
               "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    };
    // Within the limit a chunked body is read like any other.
    RawConnection small;
    ASSERT_TRUE(small.Open(api->Port()));
    std::string body = R"({"map_id":1,"map_x":0,"map_y":0})";
    char size[16];
    // Chunk sizes are hexadecimal: this body has 32 bytes, so the line reads "20". The zero-sized
    // chunk after it ends the body.
    std::snprintf(size, sizeof size, "%zx\r\n", body.size());
    ASSERT_TRUE(small.Send(head(PathOf(Endpoint::Sync)) + size + body + "\r\n0\r\n\r\n"));
    EXPECT_NE(small.ReadAnswer().find(" 200 "), std::string::npos);

    // Beyond it the answer is 413 at once and the rest is not read: the
    // sender meets a closed connection long before its 64 MB are out.
    RawConnection big;
    ASSERT_TRUE(big.Open(api->Port()));
    ASSERT_TRUE(big.Send(head(PathOf(Endpoint::Sync))));
    // 0x4000 is 16384 bytes of data; with the size line and the line ends each chunk is 16392
    // bytes long.
    const std::string chunk = "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
    size_t sent = 0;
    // Sending runs on its own thread because it can block on full buffers while the answer is read
    // here. `sent` needs no lock, as this thread reads it only after join().
    std::thread sender([&] {
        while (sent < 64u * 1024 * 1024 && big.Send(chunk))
            sent += chunk.size();
    });
    std::string answer = big.ReadAnswer(10000);
    sender.join();
    EXPECT_NE(answer.find(" 413 "), std::string::npos) << answer;
    EXPECT_NE(answer.find("Request body is too large"), std::string::npos) << answer;
    // Counts whole chunks handed to the socket, including bytes still in buffers, so the check
    // asks only that the sender was stopped before the end.
    EXPECT_LT(sent, 64u * 1024 * 1024);
    EXPECT_EQ(Get(ApiServer::healthPath).status, 200);
}

} // namespace
} // namespace pixora::server::test
