/*
 * Drives the request layer against a scripted loopback server and checks what was sent, which
 * continuation ran and what was logged. A test scripts answers for a path, makes a call, then uses
 * Pump to let the transfers finish or Step to move game time as well. Repeats after a delay need
 * Step, since Pump leaves the simulated clock where it is. Outcome gathers the results of the
 * continuations, and the server's own record of requests shows how often and with what headers
 * each call went out.
 */
#include "RequestLayerFixture.h"

#include "protocol/FailurePath.h"
#include "protocol/records/MapDataJSON.h"
#include "protocol/records/MinePixelData.h"
#include "protocol/records/SyncData.h"
#include "protocol/records/SyncDataBody.h"
#include "protocol/records/User.h"
#include "protocol/records/UserLoginBody.h"

namespace pixora {
namespace {

// Records which continuation ran, and how often.
template <class Answer> struct Outcome {
    // Counters rather than flags, so a continuation that runs twice, or one that runs beside its
    // counterpart, is noticed.
    int successes = 0;
    int failures = 0;
    std::shared_ptr<Answer> answer;
    RequestError error;

    // The returned function holds a pointer to this object, so the Outcome must stay where it is
    // until the call has ended or its owner is gone.
    RequestLayer::Success<Answer> Success() {
        return [this](std::shared_ptr<Answer> a) {
            ++successes;
            answer = std::move(a);
        };
    }
    RequestLayer::Failure Failure() {
        return [this](const RequestError& e) {
            ++failures;
            error = e;
        };
    }
};

class RequestLayerTest : public RequestLayerFixture {
protected:
    // A sync whose every attempt is dropped, allowed four repeats 2 s apart;
    // returns once the first attempt has failed.
    void PostSyncThatIsDropped(Outcome<SyncData>& outcome) {
        // The one scripted drop serves the repeats too, so no attempt ever gets an answer.
        server.Script("/sync", {ScriptedServer::Drop()});
        auto options = Options("sync");
        // Four repeats come on top of the first attempt, so up to five requests reach the server.
        options.retries = 4;
        options.retrySecondsDelay = 2;
        layer.Post<SyncData>(options, owner, outcome.Success(), outcome.Failure());
        Pump();
    }
};

TEST_F(RequestLayerTest, SuccessReadsTheAnswerAndSendsBodyAndDefaultHeaders) {
    server.Script("/sync", {ScriptedServer::Json(200, R"({"users_online":"3","user_rewards":{"jam":5}})")});
    layer.Headers().Set("Authorization", "Bearer tok");
    SyncDataBody body;
    body.map_id = 4;
    Outcome<SyncData> outcome;
    // Only starts the call. The answer is read and the continuation run during Pump.
    layer.Post<SyncData>(Options("sync").Body(body), owner, outcome.Success(), outcome.Failure());
    Pump();

    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.answer->users_online, "3");
    EXPECT_EQ(outcome.answer->user_rewards->jam, 5);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The fields that were not set are sent as zeros, since the writer leaves no field out.
    EXPECT_EQ(requests[0].body, R"({"map_id":4,"map_x":0,"map_y":0})");
    // The received headers are looked up by lower-case names, whatever case they were set in.
    EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    EXPECT_EQ(requests[0].headers["authorization"], "Bearer tok");
}

TEST_F(RequestLayerTest, RawTextAnswerAndGetWithoutBody) {
    server.Script("/invited_users", {ScriptedServer::Json(200, "[1,2]")});
    Outcome<std::string> outcome;
    // With std::string as the answer type the body is handed over as it came. A list at the top
    // level is therefore fine here, while a record would refuse it.
    layer.Get<std::string>(Options("invited_users"), owner, outcome.Success(), outcome.Failure());
    Pump();
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(*outcome.answer, "[1,2]");
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].headers.count("content-type"), 0u);
}

TEST_F(RequestLayerTest, Unauthorized401WithEmptyBodyFailsAtOnceNamingTheStatus) {
    server.Script("/validate", {ScriptedServer::Json(401, "")});
    auto options = Options("validate");
    // Repeats are allowed on purpose, to show that an answer with an error status does not use
    // them.
    options.retries = 3;
    options.retrySecondsDelay = 3;
    Outcome<User> outcome;
    layer.Get<User>(options, owner, outcome.Success(), outcome.Failure());
    Pump();
    // Ten seconds pass the 3 s delay, so a repeat that had been planned would have gone out by now
    // and raised the count.
    Step(10);

    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.error.message, "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(outcome.error.status, 401);
    EXPECT_EQ(outcome.error.body, "");
    EXPECT_EQ(server.Count("/validate"), 1u) << "an HTTP error status is not repeated";
    EXPECT_EQ(FailurePath::Detail(outcome.error), "");
    EXPECT_EQ(FailurePath::Begin(outcome.error), "The game server could not answer") << "never a bare \"!\"";
    // Status 0 means that no HTTP answer came, and it gets a different sentence from an error
    // status such as the 401 above.
    EXPECT_EQ(FailurePath::Shown(RequestError{"Couldn't connect to server", "", 0}),
              "The game server cannot be reached");
    EXPECT_TRUE(capture.Sink().Contains("Error:  > HTTP/1.1 401 Unauthorized"));
}

TEST_F(RequestLayerTest, ServerErrorCarriesBodyAndDetail) {
    server.Script("/sync", {ScriptedServer::Json(500, R"({"detail":"Map Not Found"})")});
    auto options = Options("sync");
    options.retries = 4;
    Outcome<SyncData> outcome;
    layer.Post<SyncData>(options, owner, outcome.Success(), outcome.Failure());
    Pump();

    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.message, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(outcome.error.body, R"({"detail":"Map Not Found"})");
    EXPECT_EQ(server.Count("/sync"), 1u);
    // The second argument changes only the form of the log line. Both calls return the detail from
    // the body, and the two log checks show the different forms.
    EXPECT_EQ(FailurePath::Begin(outcome.error, FailureLog::ErrorResponse), "Map Not Found");
    EXPECT_TRUE(capture.Sink().Contains(
        R"(Error Response: {"detail":"Map Not Found"} Message > HTTP/1.1 500 Internal Server Error)"));
    EXPECT_EQ(FailurePath::Begin(outcome.error, FailureLog::ErrorWithDetail), "Map Not Found");
    EXPECT_TRUE(capture.Sink().Contains(
        R"(Error: {"detail":"Map Not Found"} > HTTP/1.1 500 Internal Server Error > Map Not Found)"));
}

TEST_F(RequestLayerTest, NetworkFailureIsRepeatedOnTheGameClockThenFinal) {
    Outcome<SyncData> outcome;
    PostSyncThatIsDropped(outcome);
    ASSERT_EQ(server.Count("/sync"), 1u);

    // Frames of 0.5 s: each repeat goes out exactly 2 s after the failure before it.
    std::vector<size_t> counts;
    // Twenty frames are 10 s of game time, 2 s more than the four delays need, so the last frames
    // can show that no sixth attempt follows.
    for (int frame = 0; frame < 20; ++frame) {
        Step(0.5);
        counts.push_back(server.Count("/sync"));
    }
    // The first attempt fails at 0 s. The fourth frame reaches 2 s and sends the second, and
    // frames 8, 12 and 16 send the third, fourth and fifth. The count then stays at 5.
    std::vector<size_t> expected = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
    EXPECT_EQ(counts, expected);
    // One failure for five dropped attempts: those that are still followed by a repeat are not
    // reported to the caller.
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.error.status, 0);
    EXPECT_EQ(outcome.error.body, "");
    EXPECT_NE(outcome.error.message.find("Server returned nothing"), std::string::npos)
        << outcome.error.message;
}

TEST_F(RequestLayerTest, RepeatThatSucceedsEndsWithSuccessOnly) {
    server.Script("/map", {ScriptedServer::Drop(), ScriptedServer::Json(200, R"({"id":3})")});
    auto options = Options("map");
    options.retries = 6;
    options.retrySecondsDelay = 3;
    Outcome<MapDataJSON> outcome;
    layer.Post<MapDataJSON>(options, owner, outcome.Success(), outcome.Failure());
    Pump();
    // Exactly the delay, so the second attempt goes out in this step and gets the good answer.
    Step(3);
    // Time enough for the five repeats still allowed. A success must cancel them, so the count
    // stays at 2.
    Step(30);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.answer->id, 3);
    EXPECT_EQ(server.Count("/map"), 2u);
}

// A state-changing POST carries one key across its own repeats; the next call
// gets a new one, and reads carry none.
TEST_F(RequestLayerTest, IdempotencyKeyIsKeptAcrossRepeatsOfOneCall) {
    server.Script("/mine_pixel", {ScriptedServer::Drop(), ScriptedServer::Json(200, "{}")});
    auto options = Options("mine_pixel");
    options.retries = 1;
    // This flag is what gives a call its key. The last call in this test uses fresh options
    // without it and sends none.
    options.changesState = true;
    Outcome<std::string> outcome;
    layer.Post<std::string>(options, owner, outcome.Success(), outcome.Failure());
    Pump();
    // The repeat waits for the game clock, so even a small step is needed before it goes out.
    Step(0.1);
    layer.Post<std::string>(options, owner, outcome.Success(), outcome.Failure());
    Pump();
    layer.Post<std::string>(Options("mine_pixel"), owner, outcome.Success(), outcome.Failure());
    Pump();
    auto requests = server.Requests();
    // In order: the dropped first attempt, its repeat, the second keyed call, and the call without
    // a key. The first two share a key, the third has its own, and the fourth lacks the header.
    ASSERT_EQ(requests.size(), 4u);
    std::string key = requests[0].headers["idempotency-key"];
    EXPECT_EQ(key.size(), 36u) << key;
    EXPECT_EQ(requests[1].headers["idempotency-key"], key);
    EXPECT_NE(requests[2].headers["idempotency-key"], key);
    EXPECT_EQ(requests[2].headers["idempotency-key"].size(), 36u);
    EXPECT_EQ(requests[3].headers.count("idempotency-key"), 0u);
}

// A kept-alive connection that the server closes as a request goes out: a
// call with a key goes again once, at once, with the same key; one without a
// key (or a second such failure) fails as the endpoint's repeats allow.
TEST_F(RequestLayerTest, AKeyedCallGoesAgainOnceWhenItsKeptAliveConnectionClosed) {
    server.SetKeepAlive(true);
    server.Script("/warm", {ScriptedServer::Json(200, "{}")});
    struct Case {
        bool keyed;
        std::vector<ScriptedServer::Answer> answers;
        size_t sent;
        bool succeeds;
    };
    // The columns are whether the call has a key, the scripted answers, the requests expected at
    // the server, and whether the call succeeds. The third case has a good answer as its third
    // entry, which must never be reached, because only one immediate resend is allowed.
    const Case cases[] = {
        {true, {ScriptedServer::Drop(), ScriptedServer::Json(200, "{}")}, 2, true},
        {false, {ScriptedServer::Drop(), ScriptedServer::Json(200, "{}")}, 1, false},
        {true, {ScriptedServer::Drop(), ScriptedServer::Drop(), ScriptedServer::Json(200, "{}")}, 2, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each round has a path of its own, so its script and its count do not mix with those of
        // earlier rounds.
        const std::string path = "mine_pixel" + std::to_string(++round);
        server.Script("/" + path, c.answers);
        // A connection left in the pool, which the next request reuses.
        Outcome<std::string> warm;
        // Without this finished request the POST would open a new connection, and a drop there is
        // not the case under test.
        layer.Get<std::string>(Options("warm"), owner, warm.Success(), warm.Failure());
        Pump();
        ASSERT_EQ(warm.successes, 1);
        auto options = Options(path);
        options.changesState = c.keyed;
        Outcome<std::string> outcome;
        layer.Post<std::string>(options, owner, outcome.Success(), outcome.Failure());
        // No Step comes between, so the game clock stands still and the second request can't be a
        // repeat after a delay.
        Pump();
        Pump();
        EXPECT_EQ(server.Count("/" + path), c.sent) << round;
        EXPECT_EQ(outcome.successes, c.succeeds ? 1 : 0) << round;
        EXPECT_EQ(outcome.failures, c.succeeds ? 0 : 1) << round;
        std::vector<ScriptedServer::Received> requests = server.Requests();
        std::vector<std::string> keys;
        // The server's list also holds the warm-up requests and the earlier rounds, so it is
        // filtered by this round's path. A missing header is noted as an empty string.
        for (const auto& request : requests)
            if (request.target == "/" + path)
                keys.push_back(
                    request.headers.count("idempotency-key") ? request.headers.at("idempotency-key") : "");
        ASSERT_EQ(keys.size(), c.sent);
        EXPECT_EQ(keys.front(), keys.back()) << "the same key";
    }
}

TEST_F(RequestLayerTest, RefusedConnectionIsANetworkFailure) {
    Outcome<User> outcome;
    RequestOptions options;
    {
        // The address is copied while this server lives. Its destructor runs at the end of the
        // block, before the request is made, so the call goes to a port that this server no longer
        // serves.
        ScriptedServer closed;
        options.address = closed.BaseUrl() + "validate";
    }
    layer.Get<User>(options, owner, outcome.Success(), outcome.Failure());
    Pump();
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.status, 0);
    // Only checked for being present, because the wording comes from the layers below.
    EXPECT_FALSE(outcome.error.message.empty());
}

TEST_F(RequestLayerTest, AnswersThatDoNotReadAsTheRecordFailWithoutDetail) {
    struct Case {
        const char* body;
        const char* message;
    };
    // Each body arrives with status 200, so the call fails in reading and not in transport. The
    // message names the record and, where the JSON itself is valid, the field.
    const Case cases[] = {
        {"<html>oops</html>", "Invalid User JSON"},
        {R"({"id":"7"})", "Invalid User JSON at id: expected a 32-bit integer"},
        {R"({"detail":"x","rewards":[]})", "Invalid User JSON at rewards: expected an object"},
        {R"({"dev":"True"})", "Invalid User JSON at dev: expected true or false"},
    };
    for (const auto& c : cases) {
        server.Script("/fetch_user", {ScriptedServer::Json(200, c.body)});
        Outcome<User> outcome;
        layer.Post<User>(Options("fetch_user"), owner, outcome.Success(), outcome.Failure());
        Pump();
        ASSERT_EQ(outcome.failures, 1) << c.body;
        EXPECT_EQ(outcome.successes, 0) << c.body;
        EXPECT_NE(outcome.error.message.find(c.message), std::string::npos) << outcome.error.message;
        // Holds also for the body that does contain a detail member: with a successful status it
        // is not taken as the server's explanation.
        EXPECT_EQ(FailurePath::Detail(outcome.error), "") << c.body;
    }
}

TEST_F(RequestLayerTest, ErrorBodyThatIsNotJsonGivesEmptyDetail) {
    server.Script("/mine_pixel", {ScriptedServer::Json(502, "Bad gateway, try later")});
    Outcome<MinePixelData> outcome;
    layer.Post<MinePixelData>(Options("mine_pixel"), owner, outcome.Success(), outcome.Failure());
    Pump();
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error.body, "Bad gateway, try later");
    // The body is plain text, so there is no detail to find. The caller gets an empty string, and
    // the raw body is still available in the error.
    EXPECT_EQ(FailurePath::Detail(outcome.error) + "!", "!");
}

TEST_F(RequestLayerTest, NothingRunsOrRepeatsOnceTheOwnerIsGone) {
    Outcome<SyncData> outcome;
    PostSyncThatIsDropped(outcome);
    // The first attempt has already failed here, so a repeat is waiting for its 2 s when the owner
    // goes away.
    owner.reset();
    // Twelve seconds cover all four delays of 2 s, so any repeat that outlived its owner would be
    // counted.
    for (int i = 0; i < 12; ++i)
        Step(1);
    EXPECT_EQ(server.Count("/sync"), 1u);

    server.Script("/map", {ScriptedServer::Json(200, "{}")});
    auto second = std::make_shared<int>(0);
    Outcome<MapDataJSON> late;
    layer.Post<MapDataJSON>(Options("map"), second, late.Success(), late.Failure());
    // Here the owner goes while the call is under way, before Pump can run a continuation. The
    // server still gets the request, but neither continuation may run.
    second.reset();
    Pump();
    EXPECT_EQ(server.Count("/map"), 1u);
    EXPECT_EQ(outcome.successes + outcome.failures + late.successes + late.failures, 0);
}

// A big answer reaches its continuation whole; its debug line shows the start.
TEST_F(RequestLayerTest, DebugLineShowsTheStartOfABigBody) {
    const std::string cells(40000, '1');
    server.Script("/map", {ScriptedServer::Json(200, R"({"data":")" + cells + R"("})")});
    auto options = Options("map");
    options.enableDebug = true;
    std::shared_ptr<MapDataJSON> map;
    // The failure continuation is left out; the check on map below would catch a call that failed.
    layer.Post<MapDataJSON>(options, owner, [&](auto answer) { map = std::move(answer); });
    Pump();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->data, cells);
    std::string response;
    // Keeps the last line that begins with the response mark, since other lines are captured as
    // well.
    for (const auto& line : capture.Sink().Lines())
        response = line.starts_with("Response: ") ? line : response;
    // Leaves several hundred characters above the 16384 kept bytes for the method, address and
    // status in front of the body.
    EXPECT_LT(response.size(), 17000u);
    // The body is 9 + 40000 + 2 = 40011 bytes. The line keeps 16384 of them, which leaves the
    // 23627 named at its end.
    EXPECT_TRUE(response.ends_with(R"(111... (23627 more bytes))")) << response.substr(response.size() - 40);
}

// Continuations run in the order the answers complete, not the order sent.
TEST_F(RequestLayerTest, ParallelCallsCompleteInAnswerOrder) {
    auto slow = ScriptedServer::Json(200, R"({"users_online":"1"})");
    // The delay holds back the call that is sent first, so the order of sending and the order of
    // answering differ.
    slow.delayMs = 300;
    server.Script("/sync", {slow});
    server.Script("/mined_pixels", {ScriptedServer::Json(200, R"({"pixels":[]})")});
    std::vector<std::string> order;
    layer.Post<SyncData>(Options("sync"), owner, [&](auto) { order.push_back("sync"); });
    layer.Post<std::string>(Options("mined_pixels"), owner, [&](auto) { order.push_back("mined_pixels"); });
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"mined_pixels", "sync"}));
}

TEST_F(RequestLayerTest, RequestsOutsideTheGameServerCarryNoDefaultHeaders) {
    server.Script("/bot", {ScriptedServer::Json(200, "{}")});
    layer.Headers().Set("Authorization", "Bearer tok");
    auto options = Options("bot");
    options.gameServer = false;
    // The call is tied to no owner and passes null for both continuations, so it has to finish
    // without anything to call.
    layer.Post<std::string>(options, HttpTransport::Unowned(), nullptr, nullptr);
    Pump();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].headers.count("authorization"), 0u);
}

TEST_F(RequestLayerTest, DebugLogShowsRequestsAndAnswersWithoutSecrets) {
    server.Script("/login", {ScriptedServer::Json(200, R"({"id":1,"token":"answer-token-123"})")});
    // The error body repeats a password, so the log has to hide secrets in failed answers as well
    // as in good ones.
    server.Script("/change_password",
                  {ScriptedServer::Json(400, R"({"detail":"bad","password":"echo-pw-9"})")});
    layer.Headers().Set("Authorization", "Bearer header-token-456");
    UserLoginBody login;
    login.credential = "ann";
    login.password = "login-pw-789";
    // Three calls go out with debug logging before the one Pump. Between them they put secrets in
    // a header, in request bodies, in answers and in an address.
    auto options = Options("login").Body(login);
    options.enableDebug = true;
    Outcome<User> outcome;
    layer.Post<User>(options, owner, outcome.Success(), outcome.Failure());
    auto failing = Options("change_password");
    failing.enableDebug = true;
    // Given as ready text instead of a record, so hiding the passwords can't depend on the body
    // having come from a known record type.
    failing.body =
        R"({"credential":"ann","password":"old-pw-1","new_password":"new-pw-2","confirm_new_password":"new-pw-2"})";
    layer.Post<User>(failing, owner, outcome.Success(), outcome.Failure());
    // The report channel's address carries its bot token and chat.
    server.Script("/bot4242:bot-secret-7/sendMessage?chat_id=-100555&text=hi",
                  {ScriptedServer::Json(200, "{}")});
    auto report = Options("bot4242:bot-secret-7/sendMessage?chat_id=-100555&text=hi");
    report.gameServer = false;
    report.enableDebug = true;
    layer.Post<std::string>(report, owner, nullptr, nullptr);
    Pump();
    // Writes its own log line from the error, whose body holds the echoed password. It has to run
    // before the lines are searched, so that this line is covered too.
    FailurePath::Begin(outcome.error);

    ASSERT_EQ(outcome.successes, 1);
    // Hiding applies to the log alone; the caller still gets the real token.
    EXPECT_EQ(outcome.answer->token, "answer-token-123");
    EXPECT_TRUE(capture.Sink().Contains("Request: POST " + server.BaseUrl() + "login headers"));
    EXPECT_TRUE(capture.Sink().Contains("Response: POST " + server.BaseUrl() + "login -> HTTP/1.1 200 OK"));
    EXPECT_TRUE(capture.Sink().Contains("Request failed: POST " + server.BaseUrl() + "change_password"));
    // The part of the path after bot is replaced by stars, while the rest of it stays readable.
    EXPECT_TRUE(capture.Sink().Contains("Response: POST " + server.BaseUrl() + "bot***/sendMessage"));
    for (const auto& line : capture.Sink().Lines()) {
        // The chat number is searched for without its minus sign, so it would be found in either
        // form.
        for (const char* secret : {"answer-token-123", "header-token-456", "login-pw-789", "old-pw-1",
                                   "new-pw-2", "echo-pw-9", "bot-secret-7", "100555"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    // With logging off nothing is written.
    capture.Sink().Clear();
    layer.Post<User>(Options("login").Body(login), owner, outcome.Success(), outcome.Failure());
    Pump();
    EXPECT_TRUE(capture.Sink().Lines().empty());
}

} // namespace
} // namespace pixora
