#pragma once

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/http/HttpTransport.h"
#include "protocol/RequestLayer.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace pixora {

// A request layer on a simulated clock against a scripted loopback server.
// Game time moves only in Step; Pump waits (in real time, bounded) until
// every transfer in flight has finished and its completion has run.
class RequestLayerFixture : public testing::Test {
protected:
    void Pump() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        transport.Poll();
        while (transport.InFlight() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a transfer did not finish";
            transport.WaitForActivity(20);
            transport.Poll();
        }
    }
    // One frame of the given game seconds, then every answer it brings.
    void Step(double seconds) {
        clock.BeginFrame(seconds);
        clock.EndFrame();
        Pump();
    }
    RequestOptions Options(const std::string& path) {
        RequestOptions options;
        options.address = server.BaseUrl() + path;
        return options;
    }

    ScopedLogCapture capture;
    Clock clock;
    HttpTransport transport{clock};
    RequestLayer layer{transport, clock};
    ScriptedServer server;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

} // namespace pixora
