/*
 * Turns one request record into a transfer on the shared loader and reads its progress back from a
 * connection handler. Start checks the record, builds the loader's request and gives the handler
 * to the loader; the getters then only ask the handler. A refused record is marked as failed in
 * the same handler, so a caller learns of a refusal and of a broken transfer in the same way, by
 * polling GetState.
 */
#include "crosslane/HttpRequestIOS.h"

#include "crosslane/ConnectionHandler.h"
#include "crosslane/UrlLoader.h"
#include "engine/Core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr const char* kUserAgent = "Plinthar/0.1";

} // namespace

bool HttpRequestService::IsHttpUrl(const std::string& _url)
{
    // curl reads the text as a C string and would stop at the first null byte, leaving whatever
    // follows it unchecked.
    if (_url.find('\0') != std::string::npos)
        return false;
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    // With flags of 0 curl guesses no scheme, so "host/path" fails here. After a failure scheme
    // stays null, and the test below stops before it makes a string_view of it; both clean-up
    // calls accept null.
    const bool parsedScheme = parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, _url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    const bool http = parsedScheme && (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return http;
}

namespace {

bool HasLineBreak(const std::string& _text)
{
    return _text.find_first_of("\r\n") != std::string::npos;
}

// Why the record cannot be sent, or null. The URL itself is not logged: it
// may carry a token.
const char* RefusalOf(const HttpRequestService::Request& _request)
{
    if (!HttpRequestService::IsHttpUrl(_request.url))
        return "HttpRequestService: request refused: the URL is not a well-formed http or https URL";
    if (HasLineBreak(_request.contentType))
        return "HttpRequestService: request refused: the content type holds a line break";
    return nullptr;
}

net::UrlRequest UrlRequestFor(const HttpRequestService::Request& _request)
{
    net::UrlRequest request;
    request.url = _request.url;
    request.method = _request.method == 1 ? "POST" : "GET";
    request.setHeader("Content-Type", _request.contentType);
    request.setHeader("Accept", _request.contentType);
    request.setHeader("Cache-Control", "no-cache");
    request.setHeader("Pragma", "no-cache");
    request.setHeader("Connection", "close");
    request.setHeader("User-Agent", kUserAgent);
    if (_request.method == 1)
        request.body = _request.body;
    // A negative time-out becomes 0, as it does for the forced time-out in Start.
    request.timeoutSeconds = std::max(_request.timeout, 0);
    return request;
}

} // namespace

HttpRequestIOS::HttpRequestIOS(const HttpRequestService::Request& _request, UrlLoader& _loader)
    : m_request(_request), m_loader(_loader)
{
}

HttpRequestIOS::~HttpRequestIOS()
{
    // The loader was given a share of the handler, so the handler can outlive this object. A
    // request that was never started has none.
    if (m_handler)
        m_handler->kill();
}

bool HttpRequestIOS::Start()
{
    // A second call leaves the first transfer and its result as they are.
    if (m_handler)
        return true;
    // Made before the check, so that a refusal has a place to be recorded; without a handler
    // GetState would go on saying eRunning.
    m_handler = std::make_shared<ConnectionHandler>(m_request.maxBodySize);
    if (const char* refusal = RefusalOf(m_request)) {
        Engine::LogError(refusal);
        m_handler->fail();
        return true;
    }
    m_handler->enableForcedTimeout(std::chrono::seconds(std::max(m_request.timeout, 0)));
    m_loader.start(UrlRequestFor(m_request), m_handler);
    return true;
}

std::int32_t HttpRequestIOS::GetState()
{
    return m_handler ? m_handler->getResult() : eRunning;
}

std::int32_t HttpRequestIOS::GetStatusCode() const
{
    return m_handler ? m_handler->getStatusCode() : 0;
}

const std::string* HttpRequestIOS::GetBody() const
{
    return m_handler ? m_handler->getBody() : nullptr;
}

std::string HttpRequestIOS::GetETag() const
{
    return m_handler ? m_handler->getETag() : std::string();
}

} // namespace Kelvane::Crosslane_Legacy
