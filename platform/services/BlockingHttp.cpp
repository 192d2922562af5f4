/*
 * Runs one HTTP exchange through libcurl on the calling thread, with a fresh handle for each call.
 * Collect gathers the answer as curl hands it over in pieces, up to the caller's limit. A failed
 * transfer gives status 0 and an empty body.
 */
#include "platform/services/BlockingHttp.h"

#include <curl/curl.h>

namespace Kelvane::Platform {

namespace {

struct Sink {
    std::string* body;
    std::size_t maxBytes;
};

std::size_t Collect(char* _data, std::size_t _size, std::size_t _count, void* _sink)
{
    auto* sink = static_cast<Sink*>(_sink);
    const std::size_t bytes = _size * _count;
    // Checked before appending, so the body can reach maxBytes exactly but not pass it.
    if (sink->body->size() + bytes > sink->maxBytes)
        return 0; // ends the transfer as failed
    sink->body->append(_data, bytes);
    return bytes;
}

} // namespace

HttpAnswer SendBlocking(const HttpExchange& _exchange)
{
    // The static runs curl's global set-up once, even when several threads arrive together.
    static const bool s_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    HttpAnswer answer;
    CURL* curl = s_curlReady ? curl_easy_init() : nullptr;
    if (!curl)
        return answer;
    curl_slist* headers = nullptr;
    for (const std::string& header : _exchange.headers)
        headers = curl_slist_append(headers, header.c_str());
    Sink sink{&answer.body, _exchange.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, _exchange.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, _exchange.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (_exchange.method == "POST") {
        // curl does not copy the body, so it must outlive the transfer; the explicit size lets it
        // hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, _exchange.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(_exchange.body.size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else
        answer.body.clear();
    // curl uses the header list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

} // namespace Kelvane::Platform
