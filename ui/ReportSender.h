#pragma once

#include "engine/Behaviour.h"
#include "protocol/RequestError.h"
#include "sdk/mail/MailTransport.h"
#include "ui/ReportChannels.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pixora {

class RequestLayer;

// Delivers finished problem reports: the chat message first (one POST through
// the request layer, logged with the token masked, never repeated), then the
// mail to the support address on a worker thread. A report is written under
// reportsFolder before anything is sent and removed once every configured
// channel took it; when no channel is configured, or one fails (refused
// login, unreachable relay, chat-bot error), it stays there and one log line
// names the file and the reasons. The game goes on either way.
//
// Kept reports are bounded (the oldest go first past keptMaxFiles or
// keptMaxBytes) and sent again later: when the sender starts with
// sendKeptAtStart above 0, that many of the oldest go out through
// keptChannels, each removed once every channel took it.
class ReportSender : public Behaviour {
public:
    using ChatFailure = std::function<void(const RequestError& error)>;
    // Every channel took the report (delivered), or it is kept on the device
    // (kept), or neither: lost.
    enum class Outcome { Delivered, Kept, Lost };
    using Done = std::function<void(Outcome outcome)>;

    // --- Set in the scene. ---
    std::filesystem::path reportsFolder;
    RequestLayer* requests = nullptr;
    size_t keptMaxFiles = 20;
    uint64_t keptMaxBytes = 1024 * 1024;
    ReportChannels keptChannels;
    int sendKeptAtStart = 0;

    // onChatFailure runs (on the main thread) when the chat-bot service
    // refuses the message or cannot be reached; onDone once every channel
    // answered (not when the scene ends first).
    void Send(const std::string& text, const ReportChannels& channels, ChatFailure onChatFailure,
              Done onDone = {});
    // Sends up to count kept reports, oldest first, through channels (none
    // when no channel is configured); returns how many went out.
    size_t SendKept(const ReportChannels& channels, size_t count);

    // Reports whose channels have not all answered yet.
    size_t InFlight() const { return jobs.size(); }
    MailTransport& Mail() { return mail; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Job;
    void Dispatch(const std::shared_ptr<Job>& job, const ReportChannels& channels, ChatFailure onChatFailure);
    void SendChat(const std::shared_ptr<Job>& job, const ReportChannels& channels, ChatFailure onChatFailure);
    void SendMail(const std::shared_ptr<Job>& job, const ReportChannels& channels);
    void Settle(const std::shared_ptr<Job>& job, std::string failure);
    void Finish(const std::shared_ptr<Job>& job);

    MailTransport mail;
    std::vector<std::shared_ptr<Job>> jobs;
};

} // namespace pixora
