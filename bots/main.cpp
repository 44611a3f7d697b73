// pixora-bots: a swarm of bot players against a game server, for load and
// consistency: each bot registers and plays as a player would for the given
// time; then the answers' latencies and statuses are reported and what the
// server holds is checked against what every bot was told.
//
//   pixora-bots --server http://127.0.0.1:8787/ --bots 200 --seconds 300
#include "bots/BotOptions.h"
#include "bots/BotSwarm.h"
#include "engine/CommandLine.h"
#include "engine/Config.h"
#include "engine/InstallPaths.h"
#include "engine/Log.h"
#include "protocol/EndpointConfig.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    using namespace pixora;
    bots::BotOptions options;
    CLI::App cli{
        "pixora-bots: bot players against a game server, with latency figures and consistency checks"};
    CommandLine::Prepare(cli, argc > 0 ? argv[0] : nullptr, "pixora-bots");
    cli.add_option("--server", options.server, "Game server address")->capture_default_str();
    cli.add_option("--bots", options.bots, "Number of bot players")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    cli.add_option("--seconds", options.seconds, "How long they play (real seconds)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    cli.add_option("--time-scale", options.timeScale,
                   "The server's time scale (game seconds per real second)")
        ->check(CLI::PositiveNumber);
    bool fresh = false;
    cli.add_flag("--new-connections", fresh, "A new connection per request instead of kept-alive ones");
    cli.add_option("--timeout-ms", options.timeoutMs, "Limit for one request (0: none)")
        ->capture_default_str();
    cli.add_option("--ramp-seconds", options.rampSeconds, "Bots join over this time")->capture_default_str();
    cli.add_option("--seed", options.seed, "Seed of the bots' choices (0: random)");
    cli.add_flag(
        "--connection-per-bot", options.connectionPerBot,
        "Each bot keeps its own kept-alive connections (about 5 descriptors a bot) instead of sharing its "
        "worker's pool");
    cli.add_option(
           "--max-connections", options.maxConnections,
           "Connections the shared pools hold open at once in all; requests beyond wait (0: no limit)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    cli.add_option("--threads", options.threads, "Worker threads the bots are shared among")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    cli.add_option("--config-dir", options.configDirectory, "Folder of endpoints.toml");
    if (const std::optional<int> done = CommandLine::Parse(cli, argc, argv))
        return *done;
    options.keepAlive = !fresh;
    if (!options.server.ends_with('/'))
        options.server += '/';

    // The bots' own request lines would drown the report: warnings and errors only.
    Log::ClearSinks();
    Log::AddSink(std::make_shared<StderrLogSink>(LogLevel::Warning));

    Config config;
    const std::filesystem::path dir =
        options.configDirectory.empty() ? InstallPaths::DefaultsDirectory("pixora") : options.configDirectory;
    config.AddDefaultsFile(dir / "endpoints.toml");
    config.SetEnvironment({{Config::EnvironmentName("endpoints.server_url"), options.server}});
    bots::BotSwarm swarm(options, EndpointConfig::FromConfig(config));
    return swarm.Run(std::cout);
}
