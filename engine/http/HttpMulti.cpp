/*
 * Drives libcurl transfers through one multi handle: Perform moves them on and notes the finished
 * ones in a map keyed by easy handle, from which TakeFinished hands out each result once.
 */
#include "engine/http/HttpMulti.h"

#include <curl/curl.h>

#include <mutex>

namespace pixora {

HttpMulti::HttpMulti(long connections, long open) {
    static std::once_flag globalInit;
    // The global setup must come before other curl use, and call_once keeps it to one run even
    // when instances are built on several threads.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    if (connections > 0)
        curl_multi_setopt(static_cast<CURLM*>(multi), CURLMOPT_MAXCONNECTS, connections);
    // This caps connections open at once, with further transfers queued by curl; the option above
    // sizes the cache kept for reuse. Zero or less keeps curl's default.
    if (open > 0)
        curl_multi_setopt(static_cast<CURLM*>(multi), CURLMOPT_MAX_TOTAL_CONNECTIONS, open);
}

HttpMulti::~HttpMulti() {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

int HttpMulti::Add(void* easy, const void* transport) {
    const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(easy));
    if (added == CURLM_OK)
        transfers[easy] = Transfer{transport};
    return added;
}

void HttpMulti::Remove(void* easy) {
    // Detaches the handle without freeing it.
    curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(easy));
    transfers.erase(easy);
}

void HttpMulti::Perform() {
    int stillRunning = 0;
    curl_multi_perform(static_cast<CURLM*>(multi), &stillRunning);
    NoteFinished();
}

void HttpMulti::NoteFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        auto it = transfers.find(message->easy_handle);
        if (it == transfers.end())
            continue;
        it->second.done = true;
        it->second.result = message->data.result;
        it->second.order = ++count;
        // Called after the result is stored, so the callback can already take it.
        if (onFinished)
            onFinished(it->second.transport);
    }
}

bool HttpMulti::TakeFinished(void* easy, int* result, unsigned long long* order) {
    auto it = transfers.find(easy);
    if (it == transfers.end() || !it->second.done)
        return false;
    *result = it->second.result;
    *order = it->second.order;
    // The entry stays until Remove, but a second call returns false.
    it->second.done = false;
    return true;
}

} // namespace pixora
