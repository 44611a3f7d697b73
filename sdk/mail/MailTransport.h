#pragma once

#include "sdk/mail/MailMessage.h"
#include "sdk/mail/MailSettings.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pixora {

// Submits mails over SMTP with libcurl, each on a worker thread of its own,
// so no frame waits on a relay. Outcomes are handed back on the thread that
// calls Poll (the main thread, once a frame), in the order they finished.
// Destroying the transport aborts the transfers still running (within about
// a second) and drops their outcomes.
class MailTransport {
public:
    struct Result {
        bool sent = false;
        // Why the relay did not take the mail, for the log; never holds the
        // password.
        std::string error;
    };
    using Done = std::function<void(const Result& result)>;

    MailTransport();
    ~MailTransport();
    MailTransport(const MailTransport&) = delete;
    MailTransport& operator=(const MailTransport&) = delete;

    void Submit(MailMessage message, MailSettings settings, Done done);
    // Runs the completions of the finished submissions.
    void Poll();
    size_t Pending() const { return jobs.size(); }
    // Waits up to timeoutMs for a submission to finish (tests); true when one has.
    bool WaitForOne(int timeoutMs);

private:
    struct Job;
    std::vector<std::shared_ptr<Job>> jobs;
    std::mutex mutex; // guards each job's result until it is finished
    std::condition_variable finishedSignal;
};

} // namespace pixora
