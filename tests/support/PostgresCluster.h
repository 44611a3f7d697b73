#pragma once

#include <filesystem>
#include <string>

namespace pixora {

// A private PostgreSQL cluster for tests: initdb and pg_ctl of the installed
// PostgreSQL in a temporary folder, on 127.0.0.1 and a free port, run as an
// unprivileged user when the tests run as root. One per test program, started
// on first use and stopped when the program ends.
//
//   PostgresCluster* pg = PostgresCluster::Shared();
//   if (!pg) GTEST_SKIP() << PostgresCluster::WhyNot();
//   std::string address = pg->NewDatabase();   // postgresql://...
class PostgresCluster {
public:
    // The running cluster, or nullptr when PostgreSQL is not installed or
    // would not start (WhyNot says which).
    static PostgresCluster* Shared();
    static const std::string& WhyNot();

    // Which store the tests of this program use: "postgres" when the
    // environment says PIXORA_TEST_STORE=postgres, else "sqlite".
    static bool TestsUsePostgres();

    // A new, empty database of its own; its postgresql:// address.
    std::string NewDatabase();
    // The process id of the cluster's postmaster (the parent of every
    // backend), or 0 when it cannot be read.
    int ServerPid() const;
    // Restarts the cluster as an operator would (pg_ctl restart, fast
    // shutdown): every open connection is closed by the server. False when
    // it did not come back.
    bool Restart();

    // The database a test uses: a new PostgreSQL database when the tests use
    // PostgreSQL, else `file` (SQLite). Empty when PostgreSQL is asked for
    // but not there: the test skips then.
    static std::string StoreForTest(const std::filesystem::path& file);

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

private:
    PostgresCluster() = default;
    bool Start(std::string* why);

    std::filesystem::path binDir;
    std::filesystem::path dir;
    int port = 0;
    std::string options;
    bool started = false;
    int databases = 0;
};

} // namespace pixora
