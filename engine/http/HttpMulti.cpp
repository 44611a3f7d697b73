#include "engine/http/HttpMulti.h"

#include <curl/curl.h>

#include <mutex>

namespace pixora {

HttpMulti::HttpMulti(long connections) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    if (connections > 0)
        curl_multi_setopt(static_cast<CURLM*>(multi), CURLMOPT_MAXCONNECTS, connections);
}

HttpMulti::~HttpMulti() {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void HttpMulti::Perform() {
    int stillRunning = 0;
    curl_multi_perform(static_cast<CURLM*>(multi), &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &left))
        if (message->msg == CURLMSG_DONE)
            finished[message->easy_handle] = Finished{message->data.result, ++count};
}

bool HttpMulti::TakeFinished(void* easy, int* result, unsigned long long* order) {
    auto it = finished.find(easy);
    if (it == finished.end())
        return false;
    *result = it->second.result;
    *order = it->second.order;
    finished.erase(it);
    return true;
}

} // namespace pixora
