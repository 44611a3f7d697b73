/*
 * Drives initdb and pg_ctl through the shell to give a test program one throwaway database server.
 * The first call of Shared runs Start, which finds the binaries, builds the data folder and tries
 * ports; its outcome, good or bad, then holds for the rest of the program. NewDatabase hands out
 * databases on that server, and the static holder's destruction at exit stops it before its folder
 * is removed.
 */
#include "tests/support/PostgresCluster.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

namespace pixora {

namespace {

std::string whyNot;

// Binding to port 0 lets the kernel choose an unused port, which getsockname reads back. The
// socket is closed again, so the number is not reserved and another process can still take it.
// Returns 0 when a socket call fails.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// initdb and pg_ctl refuse to run as root: they run as "nobody" then.
std::string AsClusterUser(const std::string& command) {
    if (geteuid() != 0)
        return command;
    return "runuser -u nobody -- " + command;
}

int Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

std::filesystem::path FindBinDir() {
    for (const char* candidate :
         {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"}) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(candidate) / "initdb", ec))
            return candidate;
    }
    return {};
}

std::unique_ptr<PostgresCluster>& Instance() {
    static std::unique_ptr<PostgresCluster> instance;
    return instance;
}

} // namespace

bool PostgresCluster::TestsUsePostgres() {
    const char* store = std::getenv("PIXORA_TEST_STORE");
    return store && std::string(store) == "postgres";
}

const std::string& PostgresCluster::WhyNot() {
    return whyNot;
}

PostgresCluster* PostgresCluster::Shared() {
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated by later calls and whyNot
        // keeps its reason.
        tried = true;
        std::unique_ptr<PostgresCluster> cluster(new PostgresCluster());
        if (cluster->Start(&whyNot))
            Instance() = std::move(cluster);
    }
    return Instance().get();
}

bool PostgresCluster::Start(std::string* why) {
    binDir = FindBinDir();
    if (binDir.empty()) {
        *why = "PostgreSQL (initdb, pg_ctl) is not installed";
        return false;
    }
    std::random_device seed;
    dir = std::filesystem::temp_directory_path() / ("pixora-pg-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    // initdb runs as nobody in this case and has to create data inside the folder that root has
    // just made.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *why = "cannot hand the cluster folder to the user nobody";
            return false;
        }
    }
    const std::string data = (dir / "data").string();
    if (Run(AsClusterUser((binDir / "initdb").string() + " -D " + data +
                          " -A trust -U pixora --no-sync -E UTF8 --locale=C")) != 0) {
        *why = "initdb failed in " + dir.string();
        return false;
    }
    // The port can be taken between FreePort and the server's own bind, so each attempt picks a
    // new one and rebuilds options.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        port = FreePort();
        options = "-k " + dir.string() + " -c listen_addresses=127.0.0.1 -p " + std::to_string(port) +
                  " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                  " -c max_connections=300";
        // The quotes keep options together as the one argument of -o when the shell splits the
        // command. With -w, pg_ctl waits up to 60 seconds for the server to be ready, so exit code
        // 0 means it can be used.
        started = Run(AsClusterUser((binDir / "pg_ctl").string() + " -D " + data + " -l " +
                                    (dir / "log").string() + " -w -t 60 -o \"" + options + "\" start")) == 0;
    }
    if (!started)
        *why = "pg_ctl could not start the cluster (see " + (dir / "log").string() + ")";
    return started;
}

PostgresCluster::~PostgresCluster() {
    if (started)
        Run(AsClusterUser((binDir / "pg_ctl").string() + " -D " + (dir / "data").string() +
                          " -m immediate stop"));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string PostgresCluster::StoreForTest(const std::filesystem::path& file) {
    if (!TestsUsePostgres())
        return file.string();
    PostgresCluster* cluster = Shared();
    return cluster ? cluster->NewDatabase() : std::string();
}

bool PostgresCluster::Restart() {
    // Passing the same options keeps the port, so addresses handed out by NewDatabase stay valid
    // across the restart.
    return Run(AsClusterUser((binDir / "pg_ctl").string() + " -D " + (dir / "data").string() + " -l " +
                             (dir / "log").string() + " -w -t 60 -m fast -o \"" + options + "\" restart")) ==
           0;
}

int PostgresCluster::ServerPid() const {
    // The first line of postmaster.pid is the process id; when the file cannot be opened, pid
    // keeps its 0.
    std::ifstream file(dir / "data" / "postmaster.pid");
    int pid = 0;
    file >> pid;
    return pid;
}

std::string PostgresCluster::NewDatabase() {
    const std::string base = "postgresql://pixora@127.0.0.1:" + std::to_string(port) + "/";
    // The process id and a counter make the name unique: process 4242 gets test_4242_1, then
    // test_4242_2. CREATE DATABASE needs a session on an existing database, hence the connection
    // to postgres.
    const std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases);
    PGconn* conn = PQconnectdb((base + "postgres").c_str());
    if (PQstatus(conn) == CONNECTION_OK)
        PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    return base + name;
}

} // namespace pixora
