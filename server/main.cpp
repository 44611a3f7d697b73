// pixora-server: the game server the client plays against.
//
//   pixora-server [--config F] [--host H] [--port N] [--db FILE] [--cert F --key F]
//                 [--time-scale S --time-origin T]
//   pixora-server user add NAME PASSWORD|- EMAIL [--dev] [--db FILE]
//   pixora-server content keygen [--key-file F]
//   pixora-server content publish DIR --version V [--min-build B] [--notes TEXT] [--key-file F]
#include "engine/CommandLine.h"
#include "engine/InstallPaths.h"
#include "engine/Log.h"
#include "server/content/ContentPublisher.h"
#include "server/game/Game.h"
#include "server/http/ApiServer.h"
#include "server/http/DescriptorLimit.h"
#include "server/http/EndpointTable.h"
#include "server/http/ServerConfig.h"
#include "server/http/SettingsReload.h"
#include "server/store/Store.h"
#include "server/store/StoreError.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <systemd/sd-daemon.h>
#include <thread>

using namespace pixora;
using namespace pixora::server;

namespace {

// What the command line gave, for the server and for its subcommands alike. The optional fields
// keep "not given" apart from any given value, so BuildConfig overrides only the settings that
// were named.
struct Options {
    std::string configPath;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> db;
    std::optional<std::string> cert;
    std::optional<std::string> key;
    std::optional<double> timeScale;
    std::optional<double> timeOrigin;
    std::string userName, userPassword, userEmail;
    bool userDev = false;
    std::optional<std::string> keyFile;
    std::optional<std::string> contentDir;
    ContentPublisher::Options publish;
};

// Unix time in seconds with a fraction, before any scaling. ClockOf feeds it to the time scale,
// and BuildConfig takes it as the origin when none is given.
double RealNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The settings file: --config, else the system's when there is one, else
// the defaults the server shipped with (or the source tree's).
std::string SettingsPath(const Options& o) {
    if (!o.configPath.empty())
        return o.configPath;
    // When no settings directory is installed, an empty path takes its place in the search list
    // and the defaults directory comes next.
    const std::optional<std::filesystem::path> etc =
        InstallPaths::InstalledSettingsDirectory("pixora-server");
    if (auto found = InstallPaths::FindIn(
            {etc.value_or(""), InstallPaths::DefaultsDirectory("pixora-server")}, "server.toml"))
        return found->string();
    // No file was found. The empty path is still handed to ServerConfig::Load, and Serve reports
    // it as the built-in defaults.
    return {};
}

// The settings that the command line gives, which a reload of the file does
// not change.
std::vector<std::string> CommandLineKeys(const Options& o) {
    // Given counts, not the value: "--port 0" still lists server.port, so a reload leaves the port
    // to the command line.
    std::vector<std::string> keys;
    const std::pair<bool, const char*> given[] = {
        {o.host.has_value(), "server.host"}, {o.port.has_value(), "server.port"},
        {o.db.has_value(), "server.db"},     {o.cert.has_value(), "server.cert"},
        {o.key.has_value(), "server.key"},   {o.contentDir.has_value(), "content.dir"},
    };
    for (const auto& [set, key] : given) {
        if (set)
            keys.emplace_back(key);
    }
    return keys;
}

// The settings file with the command line on top; nullopt with the reason in
// `error` when they do not make a server. The clock is left out on a reload:
// the running game keeps the one it started with.
std::optional<ServerConfig> BuildConfig(const Options& o, std::string* error, bool reload = false) {
    // The file is read afresh on each call and the command line laid over it again, so a reload
    // gets the same precedence as the start. Defaults that depend on other settings are filled in
    // after the overrides.
    std::optional<ServerConfig> config = ServerConfig::Load(SettingsPath(o), error);
    if (!config)
        return std::nullopt;
    if (o.host)
        config->http.host = *o.host;
    if (o.port)
        config->http.port = *o.port;
    if (o.db)
        config->dbPath = *o.db;
    if (o.cert)
        config->http.certFile = *o.cert;
    if (o.key)
        config->http.keyFile = *o.key;
    // Tested after both sources are merged, so a certificate from the file may be paired with a
    // key from the command line. Both empty is fine too and leaves TLS files unset.
    if (config->http.certFile.empty() != config->http.keyFile.empty()) {
        *error = "--cert and --key go together";
        return std::nullopt;
    }
    // Must come before the content folder is worked out, since that folder is derived from the
    // database path.
    if (config->dbPath.empty())
        config->dbPath = ServerConfig::DefaultDbPath();
    if (o.contentDir)
        config->http.contentDir = *o.contentDir;
    // Content lives beside a database file; with a PostgreSQL address, in
    // the folder the default database file would have.
    if (config->http.contentDir.empty()) {
        // A database at data/game.db gives data/content. A bare game.db has no parent, so the
        // folder is "content" under the working directory.
        const std::string beside =
            Database::IsPostgresAddress(config->dbPath) ? ServerConfig::DefaultDbPath() : config->dbPath;
        config->http.contentDir = (std::filesystem::path(beside).parent_path() / "content").string();
    }
    // An installed server has its console in the data directory. Otherwise it is looked for in
    // server/console, next to the defaults directory's own parent folder contents.
    if (config->http.consoleDir.empty()) {
        const std::optional<std::filesystem::path> installed =
            InstallPaths::InstalledDataDirectory("pixora-server");
        config->http.consoleDir =
            (installed
                 ? *installed / "console"
                 : InstallPaths::DefaultsDirectory("pixora-server").parent_path() / "server" / "console")
                .string();
    }
    if (o.keyFile)
        config->contentKeyFile = *o.keyFile;
    if (reload)
        return config;
    if (o.timeScale) {
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused along with 0 and negative numbers.
        if (!(*o.timeScale > 0)) {
            *error = "--time-scale must be above 0";
            return std::nullopt;
        }
        config->timeScale.scale = *o.timeScale;
        // Without an origin the scaled clock starts from now; a client must be
        // given the same pair to agree, so the origin is logged.
        config->timeScale.origin = o.timeOrigin.value_or(RealNow());
        if (!o.timeOrigin)
            Log::Warning("pixora-server: no --time-origin given, using " +
                         std::to_string(static_cast<int64_t>(config->timeScale.origin)));
    } else if (o.timeOrigin) {
        *error = "--time-origin needs --time-scale";
        return std::nullopt;
    }
    return config;
}

// Opens the database, or logs the reason and returns null, so callers need only test the pointer.
// For a database file the folder is made first.
std::unique_ptr<Store> OpenStore(const ServerConfig& config) {
    try {
        if (!Database::IsPostgresAddress(config.dbPath)) {
            std::filesystem::path parent = std::filesystem::path(config.dbPath).parent_path();
            // A bare file name has an empty parent, which stands for the working directory and
            // needs no making.
            if (!parent.empty())
                std::filesystem::create_directories(parent);
        }
        return std::make_unique<Store>(StoreOptions{config.dbPath, config.durability});
    } catch (const std::exception& e) {
        Log::Error(std::string("pixora-server: ") + e.what());
        return nullptr;
    }
}

// The scale is captured by value, so the clock stays valid after the config it came from is gone.
GameClock ClockOf(const TimeScale& scale) {
    return [scale] { return scale.Apply(RealNow()); };
}

// Takes the options by value because the password may be replaced by the line read from stdin.
// Returns 2 when the input is lacking and 1 when the database or the registration fails.
int AddUser(Options o, const ServerConfig& config) {
    // A password on the command line shows in the process list; "-" reads it
    // from stdin instead (a pipe or a prompt).
    if (o.userPassword == "-" && !std::getline(std::cin, o.userPassword)) {
        Log::Error("pixora-server: no password on stdin");
        return 2;
    }
    std::unique_ptr<Store> store = OpenStore(config);
    if (!store)
        return 1;
    // Declared after the store and before the game, so the game is destroyed first and neither
    // disappears under it. Serve keeps the same order.
    SystemRandom random;
    Game game(*store, config.game, ClockOf(config.timeScale), random);
    game.maps.SeedIfEmpty();
    auto made = game.accounts.Register(o.userName, o.userPassword, o.userEmail, o.userDev);
    if (!made.Ok()) {
        Log::Error("pixora-server: cannot add " + o.userName + ": " + made.Error().detail);
        return 1;
    }
    std::printf("added %s%s (id %d)\n", o.userDev ? "developer " : "", made.Value().player.username.c_str(),
                made.Value().player.id);
    return 0;
}

// The key file from --key-file or the settings. Nothing means that neither names one; the callers
// then return 2, the code for wrong usage, and not 1 for a failed operation.
std::optional<std::string> KeyFile(const ServerConfig& config) {
    if (config.contentKeyFile.empty()) {
        Log::Error("pixora-server: name the signing key file with --key-file or content.signing_key_file");
        return std::nullopt;
    }
    return config.contentKeyFile;
}

// Prints only the public key and the name of the file that holds the secret one. The public key
// goes on stdout, so a script can pick it up.
int ContentKeyGen(const ServerConfig& config) {
    std::optional<std::string> keyFile = KeyFile(config);
    if (!keyFile)
        return 2;
    std::string publicKey, error;
    if (!ContentPublisher::KeyGen(*keyFile, publicKey, error)) {
        Log::Error("pixora-server: " + error);
        return 1;
    }
    std::printf("signing key written to %s\npublic key (the client's content.public_key): %s\n",
                keyFile->c_str(), publicKey.c_str());
    return 0;
}

// Publishes into the same content folder that a server with these settings would use. That is why
// --db matters here: without a content folder of its own, BuildConfig derives one from the
// database path.
int ContentPublish(const Options& o, const ServerConfig& config) {
    std::optional<std::string> keyFile = KeyFile(config);
    if (!keyFile)
        return 2;
    ContentManifest manifest;
    std::string error;
    if (!ContentPublisher::Publish(config.http.contentDir, *keyFile, o.publish, manifest, error)) {
        Log::Error("pixora-server: cannot publish: " + error);
        return 1;
    }
    std::printf("published content %s (main build %d or newer) in %s:\n", manifest.content_version.c_str(),
                manifest.min_build, config.http.contentDir.c_str());
    for (const ContentPackage& p : manifest.packages)
        std::printf("  %s%s: %s, %d bytes, sha256 %s\n", p.name.c_str(), p.optional ? " (optional)" : "",
                    p.file.c_str(), p.size, p.sha256.c_str());
    return 0;
}

// Waits for SIGTERM or SIGINT on its own thread (the signals, and SIGHUP that
// SettingsReload waits for, are blocked in every other thread) and asks the server to stop.
class ShutdownWatcher {
public:
    // The thread is the last member, so `api` and `done` are set before Watch can read them.
    // Moving it up in the class would break that.
    explicit ShutdownWatcher(ApiServer& api) : api(api), thread([this] { Watch(); }) {}
    // Ends the watch when the server stopped without a signal. The join may take up to one wait of
    // 0.2 seconds, until the thread looks at `done` again; after a signal the thread has already
    // finished or is finishing.
    ~ShutdownWatcher() {
        done = true;
        thread.join();
    }

private:
    void Watch() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        // 200 million nanoseconds, 0.2 seconds: the longest time between two looks at `done`.
        timespec wait{0, 200 * 1000 * 1000};
        while (!done) {
            // Gives -1 when the time runs out or the wait is interrupted; neither is a stop
            // signal, so the loop goes round. The signals must be blocked for this call to collect
            // them, which main sees to.
            int sig = sigtimedwait(&set, nullptr, &wait);
            if (sig == SIGTERM || sig == SIGINT) {
                Log::Info(std::string("pixora-server: ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                          ", stopping");
                // Tells systemd that the stop is intended, before the server begins to wind down.
                sd_notify(0, "STOPPING=1");
                api.Stop();
                return;
            }
        }
    }

    ApiServer& api;
    std::atomic<bool> done{false};
    std::thread thread;
};

// Runs the server until it is stopped. The order matters: store, game, API server, bound socket,
// reload watcher, shutdown watcher, and only then the ready message. Locals are destroyed in
// reverse, so the watchers go before the server they refer to. Returns 1 when anything fails
// before the server listens.
int Serve(const Options& o, const ServerConfig& config, StderrLogSink& log) {
    EndpointTable endpoints = EndpointTable::Defaults();
    if (!config.endpointsPath.empty()) {
        std::string error;
        std::optional<EndpointTable> loaded = EndpointTable::Load(config.endpointsPath, &error);
        if (!loaded) {
            Log::Error("pixora-server: " + error);
            return 1;
        }
        // A loaded table replaces the defaults as a whole.
        endpoints = *loaded;
    }
    std::unique_ptr<Store> store = OpenStore(config);
    if (!store)
        return 1;
    SystemRandom random;
    Game game(*store, config.game, ClockOf(config.timeScale), random);
    // A count of 0 means the database had its maps already, and nothing is logged.
    if (int seeded = game.maps.SeedIfEmpty())
        Log::Info("pixora-server: new database " + store->Path() + ", made " + std::to_string(seeded) +
                  " maps");

    // Done before the server is made, so the higher limit holds for the sockets it opens.
    DescriptorLimit::RaiseToHard();
    ApiServer api(game, endpoints, config.http);
    std::string error;
    if (!api.Bind(&error)) {
        Log::Error("pixora-server: " + error);
        return 1;
    }
    // The callback keeps a reference to `o`, which lives in main for longer than this call. It
    // builds the config in reload mode, so the clock flags are not applied again, and the command
    // line's keys are passed along as settings that a reload leaves alone.
    SettingsReload reload(
        api, log, config, [&o](std::string* error) { return BuildConfig(o, error, true); },
        SettingsPath(o).empty() ? std::string("the built-in defaults") : SettingsPath(o), CommandLineKeys(o));
    reload.WatchHangups();
    {
        // The inner block ends the watcher, joining its thread, once Run has returned and before
        // the presence is saved.
        ShutdownWatcher watcher(api);
        if (const std::string metrics = api.MetricsAddress(); !metrics.empty())
            Log::Info("pixora-server: metrics on " + metrics);
        // Printed only after Bind has succeeded, so whoever waits for this line can connect. The
        // flush matters when stdout is a pipe or a file, where the line would otherwise sit in the
        // buffer.
        std::printf("listening on %s\n", api.Address().c_str());
        std::fflush(stdout);
        // Under systemd (Type=notify) the service counts as started from here;
        // elsewhere NOTIFY_SOCKET is unset and this does nothing.
        sd_notify(0, ("READY=1\nSTATUS=listening on " + api.Address()).c_str());
        api.Run();
    }
    // Saved after Run has returned. A failure is only logged: the server has stopped in order, and
    // the exit code stays 0.
    try {
        game.sync.PersistPresence();
    } catch (const StoreError& e) {
        Log::Error(std::string("pixora-server: ") + e.what());
    }
    Log::Info("pixora-server: stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so only the watcher
    // receives them; a closed client socket must not kill the server.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    // New threads inherit this mask, which is why it is set before anything else. SIGHUP is among
    // the signals because by default it would end the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // With the signal ignored, a write to a closed socket fails with EPIPE, an error the caller
    // can handle.
    std::signal(SIGPIPE, SIG_IGN);

    // The options below are bound to these fields and filled in by the parse, so `o` must be
    // declared before the app and stay in place.
    Options o;
    CLI::App app{"pixora-server: the Pixora game server"};
    CommandLine::Prepare(app, argc > 0 ? argv[0] : nullptr, "pixora-server");
    app.add_option(
        "--config", o.configPath,
        "settings file (default: /etc/pixora/server.toml when installed, else the shipped defaults)");
    app.add_option("--host", o.host, "address to listen on");
    app.add_option("--port", o.port, "port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--db", o.db, "SQLite database file or postgresql:// address");
    app.add_option("--cert", o.cert, "TLS certificate (PEM); serves HTTPS with --key");
    app.add_option("--key", o.key, "TLS private key (PEM)");
    app.add_option("--time-scale", o.timeScale, "game seconds per real second");
    app.add_option("--time-origin", o.timeOrigin, "Unix time from which the scaled clock runs");

    CLI::App* user = app.add_subcommand("user", "manage accounts");
    CLI::App* add = user->add_subcommand("add", "make an account");
    add->add_option("NAME", o.userName)->required();
    add->add_option("PASSWORD", o.userPassword, "the password, or - to read it from the first line of stdin")
        ->required();
    add->add_option("EMAIL", o.userEmail)->required();
    add->add_flag("--dev", o.userDev, "a developer account");
    // Bound to the same field as the main --db, so the option may stand before or after the
    // subcommand. The other repeated options, such as --config and --key-file, share their fields
    // in the same way.
    add->add_option("--db", o.db, "SQLite database file or postgresql:// address");
    add->add_option("--config", o.configPath, "settings file");
    // "user" alone does nothing useful, so one of its subcommands must follow; "content" has the
    // same rule.
    user->require_subcommand(1);

    CLI::App* content = app.add_subcommand("content", "publish content for the client's content patcher");
    content->add_option("--config", o.configPath, "settings file");
    CLI::App* keygen = content->add_subcommand("keygen", "make the publisher's signing key");
    keygen->add_option("--key-file", o.keyFile,
                       "where the secret key goes (default content.signing_key_file)");
    CLI::App* publish = content->add_subcommand("publish", "sign and serve a content folder");
    publish->add_option("DIR", o.publish.source, "content folder: content.toml, packages/NAME/...")
        ->required();
    publish->add_option("--version", o.publish.version, "content version, e.g. 2 or 1.4")->required();
    publish->add_option("--min-build", o.publish.minBuild, "lowest main build of the app that may use it")
        ->check(CLI::Range(0, 1000000000));
    publish->add_option("--notes", o.publish.notes, "release notes shown to the player");
    publish->add_option("--key-file", o.keyFile, "the signing key (default content.signing_key_file)");
    publish->add_option("--content-dir", o.contentDir, "the served content folder (default content.dir)");
    publish->add_option("--db", o.db, "database file, whose folder holds the default content folder");
    content->require_subcommand(1);

    // A value is the exit code of a run that ends here; without one the program goes on.
    if (const std::optional<int> done = CommandLine::Parse(app, argc, argv))
        return *done;

    std::string error;
    // Built for the subcommands as well, so they find the same database, content folder and key
    // file as the server. Settings that do not fit together stop them too, with exit code 2.
    std::optional<ServerConfig> config = BuildConfig(o, &error);
    if (!config) {
        Log::Error("pixora-server: " + error);
        return 2;
    }
    // Standard error at the level the settings ask for, which a reload may change.
    auto log = std::make_shared<StderrLogSink>(config->logLevel);
    // The existing sinks are removed first, so that each message is written once, by the sink
    // whose level the settings control. Serve gets the same sink for the reload to adjust.
    Log::ClearSinks();
    Log::AddSink(log);
    if (add->parsed())
        return AddUser(o, *config);
    if (keygen->parsed())
        return ContentKeyGen(*config);
    if (publish->parsed())
        return ContentPublish(o, *config);
    // No subcommand was given, so the program is the server itself.
    return Serve(o, *config, *log);
}
