#include "ui/ReportSender.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "protocol/RequestLayer.h"
#include "sdk/mail/ChatBotRequest.h"
#include "ui/ReportArchive.h"

#include <algorithm>

namespace pixora {

struct ReportSender::Job {
    std::string text;
    std::optional<std::filesystem::path> file;
    int waiting = 0; // channels not yet answered
    bool anyChannel = false;
    std::vector<std::string> failures;
    std::string keepError;    // why the report could not be written, if it could not
    bool keptEarlier = false; // a report of an earlier start, sent again
    Done onDone;
};

void ReportSender::Send(const std::string& text, const ReportChannels& channels, ChatFailure onChatFailure,
                        Done onDone) {
    auto job = std::make_shared<Job>();
    job->text = text;
    job->onDone = std::move(onDone);
    std::string error;
    job->file = ReportArchive::Keep(reportsFolder, text, Engine::Current().GetClock().UtcNow(), error);
    if (!job->file)
        job->keepError = error;
    else if (size_t removed = ReportArchive::Prune(reportsFolder, keptMaxFiles, keptMaxBytes))
        Log::Warning("Reports: " + std::to_string(removed) +
                     " of the oldest kept reports removed to stay within the limit");
    Dispatch(job, channels, std::move(onChatFailure));
}

void ReportSender::Start() {
    if (sendKeptAtStart > 0)
        SendKept(keptChannels, static_cast<size_t>(sendKeptAtStart));
}

size_t ReportSender::SendKept(const ReportChannels& channels, size_t count) {
    if (!channels.ChatConfigured() && !channels.MailConfigured())
        return 0;
    size_t sent = 0;
    for (const std::filesystem::path& file : ReportArchive::Kept(reportsFolder)) {
        if (sent == count)
            break;
        const bool inFlight =
            std::any_of(jobs.begin(), jobs.end(), [&](const auto& job) { return job->file == file; });
        if (inFlight)
            continue;
        std::optional<std::string> text = ReportArchive::Read(file);
        if (!text) {
            Log::Warning("Reports: the kept report " + file.string() + " cannot be read");
            continue;
        }
        auto job = std::make_shared<Job>();
        job->text = std::move(*text);
        job->file = file;
        job->keptEarlier = true;
        Log::Info("Reports: sending the kept report " + file.filename().string());
        Dispatch(job, channels, nullptr);
        ++sent;
    }
    return sent;
}

void ReportSender::Dispatch(const std::shared_ptr<Job>& job, const ReportChannels& channels,
                            ChatFailure onChatFailure) {
    jobs.push_back(job);
    if (channels.ChatConfigured())
        SendChat(job, channels, std::move(onChatFailure));
    if (channels.MailConfigured())
        SendMail(job, channels);
    if (!job->anyChannel)
        job->failures.insert(job->failures.begin(), "no report channel is configured");
    if (job->waiting == 0)
        Finish(job);
}

void ReportSender::SendChat(const std::shared_ptr<Job>& job, const ReportChannels& channels,
                            ChatFailure onChatFailure) {
    // Set before the settings are checked, so unusable ones are logged as such and not as a
    // missing channel.
    job->anyChannel = true;
    std::optional<std::string> address =
        ChatBotRequest::Address(channels.chatBaseUrl, channels.botToken, channels.chatId, job->text);
    // Returns before waiting is raised, so Send can still finish the job if no mail starts either.
    if (!address || !requests) {
        job->failures.push_back("the chat-bot settings are not usable");
        return;
    }
    RequestOptions options;
    options.address = std::move(*address);
    options.method = HttpMethod::Post;
    options.enableDebug = true;
    options.gameServer = false;
    // Counted before the request goes out, so its answer always has a count to take off.
    ++job->waiting;
    Ref<ReportSender> self(this);
    requests->Post<std::string>(
        std::move(options), AliveToken(),
        [self, job](std::shared_ptr<std::string>) {
            if (ReportSender* sender = self.Get())
                sender->Settle(job, {});
        },
        [self, job, onChatFailure = std::move(onChatFailure)](const RequestError& error) {
            // The caller hears of the failure even when the sender is already gone.
            if (onChatFailure)
                onChatFailure(error);
            if (ReportSender* sender = self.Get())
                sender->Settle(job, "the chat-bot service: " + error.message);
        });
}

void ReportSender::SendMail(const std::shared_ptr<Job>& job, const ReportChannels& channels) {
    job->anyChannel = true;
    MailMessage message{channels.sender, channels.supportMail, "Report Mail", job->text};
    MailSettings settings;
    settings.relayHost = channels.relayHost;
    settings.relayPort = channels.relayPort;
    settings.user = channels.sender;
    settings.password = channels.password;
    settings.caFile = channels.caFile;
    ++job->waiting;
    // Update switches itself off when no mail is pending, so each new mail has to switch it on
    // again.
    SetFrameUpdates(true);
    // Copied because channels is the caller's object and may be gone when the relay answers.
    const std::string recipient = channels.supportMail;
    Ref<ReportSender> self(this);
    mail.Submit(std::move(message), std::move(settings),
                [self, job, recipient](const MailTransport::Result& r) {
                    ReportSender* sender = self.Get();
                    if (!sender)
                        return;
                    if (r.sent)
                        Log::Info("Succesfully Sent! >>>" + recipient + " Body: " + job->text);
                    sender->Settle(job, r.sent ? std::string() : "the mail relay: " + r.error);
                });
}

// An empty failure means the channel took the report. With two channels waiting goes from 2 to 1
// to 0, so the second answer finishes the job, whichever channel it comes from.
void ReportSender::Settle(const std::shared_ptr<Job>& job, std::string failure) {
    if (!failure.empty())
        job->failures.push_back(std::move(failure));
    if (--job->waiting == 0)
        Finish(job);
}

void ReportSender::Finish(const std::shared_ptr<Job>& job) {
    std::erase(jobs, job);
    Done done = std::move(job->onDone);
    if (job->failures.empty()) {
        if (job->file)
            ReportArchive::Drop(*job->file);
        if (job->keptEarlier)
            Log::Info("Reports: the kept report " + job->file->filename().string() + " is sent");
        if (done)
            done(Outcome::Delivered);
        return;
    }
    std::string line = job->file ? "Report kept in " + job->file->string() : "Report lost";
    line += ": ";
    for (size_t i = 0; i < job->failures.size(); ++i)
        line += (i ? "; " : "") + job->failures[i];
    if (!job->file)
        line += "; it could not be kept on the device (" + job->keepError + ")";
    Log::Warning(line);
    if (done)
        done(job->file ? Outcome::Kept : Outcome::Lost);
}

// Polls only while a mail is on its way (the first frame finds none).
void ReportSender::Update() {
    mail.Poll();
    if (mail.Pending() == 0)
        SetFrameUpdates(false);
}

// Leaving the scene aborts the mails still on their way; their reports stay kept.
void ReportSender::OnDestroy() {
    for (const auto& job : std::vector(jobs)) {
        // Nobody is left to tell.
        job->onDone = nullptr;
        job->failures.push_back("the scene ended before every channel answered");
        Finish(job);
    }
}

} // namespace pixora
