#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pixora {

// A real mail relay on loopback for tests: Debian's aiosmtpd on a free port
// with STARTTLS required, AUTH (LOGIN, PLAIN) required over TLS with one
// user, and a certificate for localhost / 127.0.0.1 made for this relay (its
// CA file is the certificate itself). Every accepted mail is recorded with
// its envelope, whether it came over TLS, and its decoded subject and body.
//
//   if (!SmtpRelay::Available()) GTEST_SKIP() << SmtpRelay::missing;
//   SmtpRelay relay("reports@pixora.test", "s3cret");
//   ASSERT_TRUE(relay.Start()) << relay.Output();
class SmtpRelay {
public:
    struct Mail {
        std::string from;
        std::vector<std::string> to;
        std::string subject;
        std::string body;
        bool tls = false;
        std::string login;
    };
    static constexpr const char* missing = "needs /usr/bin/python3 with aiosmtpd and openssl";

    static bool Available();

    SmtpRelay(std::string user, std::string password);
    ~SmtpRelay();
    SmtpRelay(const SmtpRelay&) = delete;
    SmtpRelay& operator=(const SmtpRelay&) = delete;

    bool Start(double timeoutSeconds = 20);
    void Stop();
    int Port() const { return port; }
    std::string CaFile() const { return (dir / "cert.pem").string(); }
    std::vector<Mail> Received() const;
    // What the relay wrote so far (for failure messages).
    const std::string& Output() const { return output; }

private:
    std::string user;
    std::string password;
    std::filesystem::path dir;
    std::string output;
    pid_t pid = -1;
    int readFd = -1;
    int port = 0;
};

} // namespace pixora
