// Arbitrary requests through every route of the game server, without the
// network: whatever the body, the answer is a JSON object, a refusal is a 4xx
// with a detail, and nothing throws or answers 500.
//
// Input: byte 0 picks the endpoint ('A' + its number in the endpoint table,
// wrapping), byte 1 who sends it ('0' nobody, '1' a player, '2' a developer,
// '3' a made-up Authorization header: the body's first line), byte 2 the
// method ('P' POST, 'G' GET, anything else the endpoint's own); the rest is
// the body.
#include "engine/Log.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/ServerDebug.h"
#include "server/game/Game.h"
#include "server/http/ApiServer.h"
#include "server/http/EndpointTable.h"
#include "server/http/TrustedProxies.h"
#include "server/store/Store.h"

#include <simdjson.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace pixora;
using namespace pixora::server;

// One server for the whole run: a fresh database in a temporary folder, a
// player and a developer with tokens, and a clock that moves a few seconds
// per input so minings end and jams come back along the way.
class Harness {
public:
    Harness() {
        dir = std::filesystem::temp_directory_path() / ("pixora-fuzz-server-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        settings.accounts.fastHashing = true;
        // Every input may sign in; the limiter must not end the run's coverage.
        settings.accounts.failuresPerAccount = 1 << 30;
        settings.accounts.failuresPerAddress = 1 << 30;
        store = std::make_unique<Store>(StoreOptions{(dir / "server.db").string()});
        game = std::make_unique<Game>(
            *store, settings, [this] { return now.load(); }, random);
        game->maps.SeedIfEmpty();
        player = game->accounts.Register("Player", "password1", "player@example.com").Value().token;
        developer = game->accounts.Register("Developer", "password1", "dev@example.com", true).Value().token;
        api = std::make_unique<ApiServer>(*game, endpoints, HttpSettings{});
    }
    ~Harness() {
        api.reset();
        game.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void Run(std::string_view input) {
        if (input.size() < 3)
            return;
        auto endpoint = static_cast<Endpoint>(static_cast<unsigned char>(input[0] - 'A') %
                                              static_cast<unsigned>(Endpoint::Count));
        ApiRequest req;
        req.path = endpoints.PathOf(endpoint);
        req.method = input[2] == 'P'              ? "POST"
                     : input[2] == 'G'            ? "GET"
                     : endpoints.IsPost(endpoint) ? "POST"
                                                  : "GET";
        req.body = std::string(input.substr(3));
        // The body doubles as what a load balancer says of the client.
        static const TrustedProxies proxies = *TrustedProxies::Parse({"127.0.0.0/8", "fd00::/8"});
        (void)TrustedProxies::ProxyLineSource(req.body);
        req.remote_addr = proxies.ClientOf("127.0.0.1", {req.body});
        if (!proxies.Trusts(req.remote_addr) && req.body.find(req.remote_addr) == std::string::npos) {
            std::fprintf(stderr, "a client address that no hop named: %s\n", req.remote_addr.c_str());
            std::abort();
        }
        switch (input[1]) {
        case '1':
            req.headers.emplace("Authorization", "Bearer " + player);
            break;
        case '2':
            req.headers.emplace("Authorization", "Bearer " + developer);
            break;
        case '3':
            req.headers.emplace("Authorization", req.body.substr(0, req.body.find('\n')));
            break;
        default:
            break;
        }
        now.store(now.load() + 7.0);

        ApiResponse res;
        api->Handle(req, res);
        if (trace)
            std::fprintf(stderr, "%s %s -> %d %.120s\n", req.method.c_str(), req.path.c_str(), res.status,
                         res.Content().c_str());
        Check(req, res);
    }

private:
    static void Fail(const ApiRequest& req, const ApiResponse& res, const char* what) {
        std::fprintf(stderr, "%s: %s %s -> %d %s\n", what, req.method.c_str(), req.path.c_str(), res.status,
                     res.Content().c_str());
        std::abort();
    }

    static void Check(const ApiRequest& req, const ApiResponse& res) {
        if (res.status < 200 || res.status >= 500)
            Fail(req, res, "no answer or a server failure");
        simdjson::dom::parser parser;
        simdjson::dom::object object;
        if (parser.parse(res.Content()).get_object().get(object))
            Fail(req, res, "the answer is not a JSON object");
        if (res.status >= 400) {
            ServerDebug debug;
            if (!RecordJson::Read(res.Content(), debug) || debug.detail.empty())
                Fail(req, res, "a refusal without a detail");
        }
    }

    std::filesystem::path dir;
    GameSettings settings;
    EndpointTable endpoints = EndpointTable::Defaults();
    std::atomic<double> now{1'700'000'000.0};
    SystemRandom random{7};
    std::unique_ptr<Store> store;
    std::unique_ptr<Game> game;
    std::unique_ptr<ApiServer> api;
    std::string player;
    std::string developer;
    // PIXORA_FUZZ_TRACE=1 prints every request and its answer.
    bool trace = std::getenv("PIXORA_FUZZ_TRACE") != nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    harness.Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
