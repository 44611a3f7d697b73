#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pixora::bots {

// What the command line of pixora-bots chose.
struct BotOptions {
    std::string server = "http://127.0.0.1:8787/";
    int bots = 20;
    double seconds = 60;
    // The server's time scale: game seconds per real second (a mining of
    // 60 game seconds passes in 60 / S real seconds).
    double timeScale = 1;
    // Kept-alive connections, as the game client keeps them; false opens a
    // new connection for every request.
    bool keepAlive = true;
    // Limit for one request; 0 = none, as the game client.
    long timeoutMs = 30000;
    // Bots join over this many real seconds, as players arrive.
    double rampSeconds = 10;
    uint64_t seed = 0; // 0: a random seed
    // Worker threads the bots are shared among.
    int threads = 4;
    // Each bot keeps connections of its own instead of sharing its worker's.
    bool connectionPerBot = false;
    // Connections the shared pools hold open at once in all (0: no limit):
    // requests beyond wait for one. Within both sides' open-file limits, so a
    // server that falls behind queues the bots' requests instead of making
    // them open connections until neither side can.
    long maxConnections = 8000;
    std::filesystem::path configDirectory;
};

} // namespace pixora::bots
