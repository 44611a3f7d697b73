#pragma once

#include <filesystem>
#include <functional>

namespace pixora {

// How the headless driver paces and places things.
struct DriverOptions {
    // Simulated frames per second of game time.
    int frameRate = 60;
    // Real time let pass after each frame a verb waits through, so answers of
    // a real server can arrive while simulated time runs fast. Bounded: a wait
    // of S seconds sleeps S x frameRate x this at most.
    double realSecondsPerWaitFrame = 0.001;
    // Asked after each frame a verb waits through: true while outside work
    // (answers of a server) is under way, after waiting up to the given real
    // seconds for it to move. Simulated time then runs no faster than the
    // network, so a script's timeouts hold on a slow or loaded machine.
    std::function<bool(double realSeconds)> awaitOutsideWork;
    // How long click, click-text and type wait for their target to appear.
    double targetTimeout = 5.0;
    // Where relative screenshot paths go (empty: the working directory).
    std::filesystem::path screenshotDirectory;
    // Asked before every frame: a signal number (SIGTERM, SIGINT) ends the
    // script there, 0 goes on. Run then returns 128 + that number.
    std::function<int()> stopSignal;
};

} // namespace pixora
