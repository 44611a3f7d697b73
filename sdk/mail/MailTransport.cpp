/*
 * Sends each mail with a blocking libcurl transfer on a thread of its own and hands the results
 * back through Poll. The worker writes result and finished under the mutex and signals; Poll, on
 * the thread that calls it, joins finished workers, takes them off jobs and runs their callbacks.
 * The jobs list itself is changed without the mutex, so Submit, Poll and WaitForOne belong on one
 * thread. Destruction aborts and joins the rest without running their callbacks.
 */
#include "sdk/mail/MailTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace pixora {

// abort goes from the transport to the worker, result and finished come back. The thread must be
// joined before a Job dies, since destroying a joinable std::thread ends the program.
struct MailTransport::Job {
    Done done;
    std::thread worker;
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    Result result; // written by the worker before finished
};

namespace {

struct Upload {
    std::string text;
    size_t offset = 0;
};

// libcurl calls this until it returns 0: with 20000 bytes of text and room for 8000 it gives 8000,
// 8000, 4000 and then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, upload->text.size() - upload->offset);
    std::memcpy(buffer, upload->text.data() + upload->offset, n);
    upload->offset += n;
    return n;
}

// A non-zero return makes libcurl end the transfer; this is how the destructor's abort reaches a
// running one.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// The relay host and the login are secrets too: they are masked wherever
// libcurl's own words name them.
std::string Masked(std::string text, const MailSettings& settings) {
    for (const std::string& secret : {settings.relayHost, settings.user, settings.password}) {
        if (secret.empty())
            continue;
        // The search goes on behind the three stars, so the mask is not searched again and a
        // secret made of stars cannot loop for ever.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

std::string Reason(CURLcode code, const char* detail, const MailSettings& settings) {
    std::string reason;
    switch (code) {
    case CURLE_LOGIN_DENIED:
        reason = "the relay refused the login";
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        reason = "the relay is unreachable";
        break;
    case CURLE_USE_SSL_FAILED:
        reason = "the relay does not offer TLS";
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        reason = "the relay's certificate did not verify";
        break;
    case CURLE_OPERATION_TIMEDOUT:
        reason = "the relay did not answer in time";
        break;
    default:
        reason = curl_easy_strerror(code);
        break;
    }
    // detail is the error buffer, still empty when libcurl had nothing to add.
    if (detail && *detail)
        reason += " (" + Masked(detail, settings) + ")";
    return reason;
}

MailTransport::Result Submit(const MailMessage& message, const MailSettings& settings,
                             std::atomic<bool>& abort) {
    if (!MailSettings::IsValidHost(settings.relayHost) || settings.relayPort <= 0 ||
        settings.relayPort > 65535)
        return {false, "the relay address is not usable"};
    std::optional<std::string> text = message.Format(std::time(nullptr));
    if (!text)
        return {false, "the sender or recipient address is not usable"};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {false, "the mail library did not start"};
    // libcurl uses upload, error and the recipient list through pointers, so they must outlive
    // curl_easy_perform.
    Upload upload{std::move(*text)};
    char error[CURL_ERROR_SIZE] = {};
    const std::string url = "smtp://" + settings.relayHost + ":" + std::to_string(settings.relayPort);
    const std::string from = "<" + message.from + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + message.to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    // CURLUSESSL_ALL fails the transfer when the relay offers no STARTTLS, instead of sending the
    // login and mail unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.text.size()));
    // Timeouts must not rely on signals here, since transfers run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings.transferTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return {true, {}};
    return {false, Reason(code, error, settings)};
}

} // namespace

// Colons and brackets admit IPv6 literals such as [::1]; "/", "@" and "?" are out, as they would
// change how the URL is split.
bool MailSettings::IsValidHost(const std::string& host) {
    if (host.empty() || host.size() > 253)
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// libcurl's global state is set up here, on the caller's thread, before any
// worker uses it (it counts users, so the HTTP transport's stays as it is).
MailTransport::MailTransport() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

MailTransport::~MailTransport() {
    // The jobs are told to stop before the first join, so they wind down side by side and the wait
    // is not the sum of each. libcurl is released only once no worker can be using it.
    for (const auto& job : jobs)
        job->abort = true;
    for (const auto& job : jobs) {
        if (job->worker.joinable())
            job->worker.join();
    }
    curl_global_cleanup();
}

void MailTransport::Submit(MailMessage message, MailSettings settings, Done done) {
    auto job = std::make_shared<Job>();
    job->done = std::move(done);
    // A raw pointer is enough, because jobs keeps the Job alive until its worker is joined.
    Job* raw = job.get();
    // The worker may use this transport: the destructor joins it first.
    job->worker = std::thread([this, raw, message = std::move(message), settings = std::move(settings)] {
        // Qualified, because a plain Submit would find the member function here.
        Result result = pixora::Submit(message, settings, raw->abort);
        {
            std::lock_guard lock(mutex);
            raw->result = std::move(result);
            raw->finished = true;
        }
        finishedSignal.notify_all();
    });
    jobs.push_back(std::move(job));
}

void MailTransport::Poll() {
    if (jobs.empty())
        return;
    std::vector<std::shared_ptr<Job>> done;
    for (auto it = jobs.begin(); it != jobs.end();) {
        bool finished = false;
        {
            std::lock_guard lock(mutex);
            finished = (*it)->finished;
        }
        if (finished) {
            (*it)->worker.join();
            done.push_back(std::move(*it));
            it = jobs.erase(it);
        } else {
            ++it;
        }
    }
    // Completions may submit again: they run after the list is settled.
    for (const auto& job : done) {
        if (job->done)
            job->done(job->result);
    }
}

// Runs no callbacks: a true result means Poll has something to deliver. With no job finished it
// waits out the timeout, even when jobs is empty.
bool MailTransport::WaitForOne(int timeoutMs) {
    std::unique_lock lock(mutex);
    return finishedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return std::any_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->finished.load(); });
    });
}

} // namespace pixora
