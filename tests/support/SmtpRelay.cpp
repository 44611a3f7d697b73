/*
 * Runs a Python SMTP server as a child process and reads back the mails it accepted. The
 * constructor makes a private temporary directory, and everything but the port passes through it:
 * Start puts the certificate, key and script there, the child writes one file per mail, and
 * Received parses those files. The port comes back over a pipe as the child's first line, so Start
 * must succeed before Port means anything. Stop ends the child but keeps the files.
 */
#include "tests/support/SmtpRelay.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pixora {
namespace {

constexpr const char* python = "/usr/bin/python3";

// The relay: asyncio server on port 0, the bound port printed once ready.
constexpr const char* relayScript = R"PY(
import asyncio, email, email.policy, os, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

folder, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(folder + "/cert.pem", folder + "/key.pem")

def check(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
    return AuthResult(success=ok, handled=False, auth_data=auth_data)

class Recorder:
    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        data = session.auth_data
        login = data.login.decode() if isinstance(data, LoginPassword) else ""
        head = [envelope.mail_from, ",".join(envelope.rcpt_tos), str(message["subject"]),
                "1" if session.ssl is not None else "0", login]
        name = folder + "/mail-%03d.txt" % len([f for f in os.listdir(folder) if f.startswith("mail-")])
        with open(name + ".part", "w", newline="") as out:
            out.write("\n".join(head) + "\n" + message.get_content().replace("\r\n", "\n"))
        os.rename(name + ".part", name)
        return "250 OK"

def factory():
    return SMTP(Recorder(), require_starttls=True, tls_context=context, auth_required=True,
                auth_require_tls=True, authenticator=check, hostname="localhost")

async def main():
    server = await asyncio.get_running_loop().create_server(factory, "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()

asyncio.run(main())
)PY";

// Goes through the shell with the output discarded; 0 means the command ran and succeeded, and a
// tool that is not installed gives a non-zero status.
int Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

} // namespace

bool SmtpRelay::Available() {
    return Run(std::string(python) + " -c 'import aiosmtpd'") == 0 && Run("openssl version") == 0;
}

SmtpRelay::SmtpRelay(std::string user, std::string password)
    : user(std::move(user)), password(std::move(password)) {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("pixora-relay-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
}

// The child goes first so that it cannot write into the directory during the removal; the
// error_code overload keeps the destructor from throwing.
SmtpRelay::~SmtpRelay() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

bool SmtpRelay::Start(double timeoutSeconds) {
    const std::string d = dir.string();
    if (Run("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext "
            "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
            d + "/key.pem -out " + d + "/cert.pem") != 0) {
        output = "openssl could not make the certificate";
        return false;
    }
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the child opens it.
    std::ofstream(dir / "relay.py") << relayScript;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string script = (dir / "relay.py").string();
    pid = fork();
    if (pid == 0) {
        // Errors share the pipe with the port line, so a Python traceback ends up in output.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(python, python, script.c_str(), d.c_str(), user.c_str(), password.c_str(), nullptr);
        // Reached only when execl fails; _exit skips the exit handlers this process copied from
        // the test program.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file, which ends
    // the loop below before the deadline.
    close(fds[1]);
    readFd = fds[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{readFd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(readFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    // "PORT 40123\n" passes and gives 40123 from index 5; a traceback does not start this way and
    // fails the start.
    if (output.rfind("PORT ", 0) != 0)
        return false;
    port = std::atoi(output.c_str() + 5);
    return port > 0;
}

// Can be called again, since pid and readFd return to -1. port keeps its value, so a test can
// still address the relay after it has gone.
void SmtpRelay::Stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    if (readFd >= 0) {
        close(readFd);
        readFd = -1;
    }
}

// Each mail is a file: from, recipients, subject, TLS flag and login on a
// line each, then the body.
std::vector<SmtpRelay::Mail> SmtpRelay::Received() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // A mail still being written is called "mail-000.txt.part" and fails the second check, so
        // only whole files are read.
        if (name.starts_with("mail-") && name.ends_with(".txt"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; the zero-padded numbers make name order the order of arrival
    // for the first 1000 mails.
    std::sort(files.begin(), files.end());
    std::vector<Mail> mails;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        Mail mail;
        std::string to, tls;
        std::getline(in, mail.from);
        std::getline(in, to);
        std::getline(in, mail.subject);
        std::getline(in, tls);
        std::getline(in, mail.login);
        std::stringstream rest;
        rest << in.rdbuf();
        mail.body = rest.str();
        std::stringstream list(to);
        for (std::string one; std::getline(list, one, ',');)
            mail.to.push_back(one);
        mail.tls = tls == "1";
        mails.push_back(std::move(mail));
    }
    return mails;
}

} // namespace pixora
