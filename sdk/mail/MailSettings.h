#pragma once

#include <string>

namespace pixora {

// Where and how a mail is submitted: the relay on the submission port with
// STARTTLS required, a login, and the relay's certificate checked against the
// system's CA store or caFile (for a private relay).
struct MailSettings {
    std::string relayHost;
    int relayPort = 587;
    std::string user;
    std::string password;
    std::string caFile;
    long connectTimeoutSeconds = 15;
    long transferTimeoutSeconds = 60;

    // A host name or IP literal only: nothing that could change the address.
    static bool IsValidHost(const std::string& host);
};

} // namespace pixora
