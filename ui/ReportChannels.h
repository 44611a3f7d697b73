#pragma once

#include <string>

namespace pixora {

// Where problem reports go: the developers' chat through the chat-bot service
// and the support mailbox through the mail relay. Every secret here (token,
// chat id, relay host, sender mailbox, password) comes from the environment
// or the player's own settings file only; a channel without its settings is
// left out.
struct ReportChannels {
    std::string chatBaseUrl;
    std::string botToken;
    std::string chatId;
    std::string relayHost;
    int relayPort = 587;
    std::string sender;
    std::string password;
    std::string caFile;
    std::string supportMail;

    bool ChatConfigured() const { return !chatBaseUrl.empty() && !botToken.empty() && !chatId.empty(); }
    bool MailConfigured() const {
        return !relayHost.empty() && !sender.empty() && !password.empty() && !supportMail.empty();
    }
};

} // namespace pixora
