/*
 * Drives one HTTP transfer on a libcurl easy handle. The constructor sets the handle up from the
 * request and resume gives the task to its session; libcurl then calls onHeader, onBody and
 * onProgress with the task as their pointer. The head is announced to the delegate before the
 * first body bytes are passed on. Between runs, retryOnFreshConnection and followRedirect can
 * prepare the same handle for another attempt, while errorFor turns a libcurl result into a
 * UrlError.
 */
#include "tarnel/modules/net/UrlDataTask.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/net/CookieStorage.h"
#include "tarnel/modules/net/TrustStore.h"
#include "tarnel/modules/net/UrlSession.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace net {

namespace {

constexpr double kDefaultTimeoutSeconds = 60.0;
constexpr int kMaxRedirects = 16;

// libcurl calls this while it sets up the TLS context of a connection. A result other than
// CURLE_OK fails the connection with that code, which errorFor reports as
// ServerCertificateUntrusted.
CURLcode useTrustedAuthorities(CURL*, void* _sslContext, void*)
{
    return TrustStore::install(_sslContext) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

bool hasLineBreak(const std::string& _text)
{
    return _text.find_first_of("\r\n") != std::string::npos;
}

// "scheme://host:port" of a URL, lowercase, with the scheme's port when none is
// given; empty when the URL cannot be read.
std::string originOf(const char* _url)
{
    CURLU* parsed = curl_url();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // The chain stops at the first part that cannot be read, leaving the origin empty and the
    // later pointers null, which curl_free accepts. Scheme HTTPS with host Files and no port gives
    // lowercase https, files and 443, so spelling and an explicit default port make no difference.
    if (curl_url_set(parsed, CURLUPART_URL, _url, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

bool isRedirectStatus(long _status)
{
    return _status == 301 || _status == 302 || _status == 303 || _status == 307 || _status == 308;
}

std::string trim(std::string_view _text)
{
    const std::size_t first = _text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::string();
    // For a space, "a b" and a tab, first is 1 and the last kept index is 3, so 3 characters are
    // taken and the inner space stays.
    return std::string(_text.substr(first, _text.find_last_not_of(" \t") - first + 1));
}

} // namespace

UrlDataTask::UrlDataTask(UrlSession& _session, UrlRequest _request, double _timeoutSeconds)
    : m_session(_session), m_request(std::move(_request)), m_easy(curl_easy_init())
{
    // The request's own time-out wins, then the session's, then the default; zero or less counts
    // as not set. With 0 in the request and 2.5 in the session the limit is 2500 ms.
    const double timeout = m_request.timeoutSeconds > 0.0 ? m_request.timeoutSeconds
                           : _timeoutSeconds > 0.0        ? _timeoutSeconds
                                                          : kDefaultTimeoutSeconds;
    m_timeoutMillis = static_cast<int64_t>(timeout * 1000.0);

    curl_easy_setopt(m_easy, CURLOPT_URL, m_request.url.c_str());
    // Any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which errorFor reports as
    // UnsupportedUrl.
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by libcurl, which would send every header
    // field on to any host and follow https to http.
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which are process-wide and do not mix with transfers on
    // several threads.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The connection checks against the shared store of authorities, which libcurl
    // would otherwise read afresh from the system's files for each connection.
    curl_easy_setopt(m_easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(m_easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(m_easy, CURLOPT_SSL_CTX_FUNCTION, useTrustedAuthorities);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    // Progress is off by default, and onProgress would then never run to move m_lastProgress
    // forward.
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    if (m_request.shareCookies)
        CookieStorage::shared().attach(m_easy);

    const std::string& method = m_request.method;
    // HEAD needs NOBODY rather than a custom verb: libcurl would otherwise wait for the body that
    // the reply's Content-Length announces.
    if (method == "HEAD")
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    else if (method == "POST")
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
    else if (method != "GET")
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // POST and PUT set their body even when it is empty; a POST without one would make libcurl ask
    // its read callback for data.
    if (method == "POST" || method == "PUT" || !m_request.body.empty()) {
        // The size must be set before the copy is made. Without it libcurl measures the body as a
        // C string and cuts it at the first zero byte.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_request.body.size()));
        curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, m_request.body.c_str());
    }

    setHeaderFields(true);
}

void UrlDataTask::setHeaderFields(bool _withCallers)
{
    // Bodies go at once, without waiting for a 100 Continue.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    static const decltype(m_request.headers) kNone;
    for (const auto& [name, value] : _withCallers ? m_request.headers : kNone) {
        // A line break would let a value add header lines of its own.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value)) {
            TARNEL_LOG("UrlSession", lang::log::Error, "Header field %s dropped: bad name or value",
                       hasLineBreak(name) ? "(unprintable)" : name.c_str());
            continue;
        }
        // "Name;" is how an empty value is sent; "Name:" would remove the field.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // libcurl keeps the pointer and does not copy the list, so the handle gets the new list before
    // the old one is freed.
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, list);
    curl_slist_free_all(m_headerList);
    m_headerList = list;
}

UrlDataTask::~UrlDataTask()
{
    // The handle goes first because it still refers to the header list and to m_errorText.
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headerList);
}

void UrlDataTask::resume()
{
    m_session.resume(lang::Ptr<UrlDataTask>(this));
}

size_t UrlDataTask::onHeader(char* _data, size_t _size, size_t _count, void* _task)
{
    UrlDataTask& task = *static_cast<UrlDataTask*>(_task);
    const std::size_t length = _size * _count;
    std::string_view line(_data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // Each reply of a redirect chain starts with its status line.
    if (line.starts_with("HTTP/")) {
        // Only the last reply's fields remain: after a 302 and then a 200, those of the 302 are
        // gone.
        task.m_response.headers.clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        task.m_response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return length;
}

size_t UrlDataTask::onBody(char* _data, size_t _size, size_t _count, void* _task)
{
    UrlDataTask& task = *static_cast<UrlDataTask*>(_task);
    // The body of a redirect is nobody's.
    if (!task.m_announced && task.isRedirect())
        return _size * _count;
    // The head is complete once body bytes arrive, so it is announced here, ahead of them.
    // Returning 0 for a piece with bytes in it ends the transfer with CURLE_WRITE_ERROR, reported
    // as Cancelled.
    if ((!task.m_announced && !task.announceResponse())
        || !task.m_session.m_delegate->didReceiveData(task, _data, _size * _count)) {
        task.m_refused = true;
        return 0;
    }
    return _size * _count;
}

int UrlDataTask::onProgress(void* _task, curl_off_t, curl_off_t _received, curl_off_t, curl_off_t _sent)
{
    UrlDataTask& task = *static_cast<UrlDataTask*>(_task);
    // Tested for any change, not just growth, because the totals start again when the handle runs
    // once more. Each change restarts the time-out, so a slow transfer that keeps moving is not
    // cut off.
    if (_received + _sent != task.m_progressBytes) {
        task.m_progressBytes = _received + _sent;
        task.m_lastProgress = lang::uptimeMillis();
    }
    return 0;
}

bool UrlDataTask::announceResponse()
{
    long status = 0;
    char* url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    m_response.statusCode = static_cast<int>(status);
    m_response.url = url != nullptr ? url : m_request.url;
    // Needs m_response.url from the line above, since the cookies are chosen for the final URL and
    // not for the one first requested.
    m_response.cookies = CookieStorage::linesForUrl(m_easy, m_response.url);
    m_announced = true;
    return m_session.m_delegate->didReceiveResponse(*this);
}

bool UrlDataTask::retryOnFreshConnection(CURLcode _result)
{
    if (_result != CURLE_SEND_ERROR && _result != CURLE_RECV_ERROR && _result != CURLE_GOT_NOTHING)
        return false;
    const std::string& method = m_request.method;
    // Starts at 1 so that a failed query counts as a new connection and is not retried. A value of
    // 0 means that libcurl reused an open one.
    long newConnections = 1;
    curl_easy_getinfo(m_easy, CURLINFO_NUM_CONNECTS, &newConnections);
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    // Each condition rules out a repeat that could do harm: a second retry, a reply already begun
    // or announced, a new connection that failed by itself, or a method other than GET and HEAD
    // that the server may have acted on.
    if (m_retriedFresh || m_announced || status != 0 || newConnections != 0 || (method != "GET" && method != "HEAD"))
        return false;
    m_retriedFresh = true;
    m_response.headers.clear();
    curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
    return true;
}

bool UrlDataTask::isRedirect() const
{
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    // A redirect status without a Location field is an ordinary reply and reaches the delegate
    // with its body. Field names are compared without case, as HTTP defines them.
    return isRedirectStatus(status)
           && std::any_of(m_response.headers.begin(), m_response.headers.end(),
                          [](const auto& _field) { return strcasecmp(_field.first.c_str(), "Location") == 0; });
}

bool UrlDataTask::followRedirect(lang::Ptr<UrlError>& _error)
{
    char* target = nullptr;
    if (!isRedirect() || curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || target == nullptr)
        return false;
    // The 16th redirect is still followed and the 17th ends the task with TooManyRedirects.
    if (++m_redirects > kMaxRedirects) {
        _error.reset(new UrlError(UrlError::TooManyRedirects, "More than " + std::to_string(kMaxRedirects) +
                                                                  " redirects"));
        return false;
    }
    // Copied because target points to memory of the handle, which later calls on the handle may
    // release.
    const std::string next = target;
    // A redirect may not take the request off an encrypted connection, nor to one
    // that never had it.
    if (!originOf(next.c_str()).starts_with("https://")) {
        _error.reset(new UrlError(UrlError::UnsupportedUrl, "Refused a redirect to a URL that is not https"));
        return false;
    }
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    // As browsers do: 303 asks for the target by GET, and so do 301 and 302 after a POST.
    const std::string& method = m_request.method;
    // A PUT answered by 303 becomes GET but stays PUT after 302, and 307 or 308 leave method and
    // body as they are. The custom verb must be cleared too, since it would replace GET in the
    // request line.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    }
    // Compared with the URL first requested, not with the previous hop: a chain that leaves the
    // origin loses the caller's fields, and one that comes back gets them again. Another port on
    // the same host is another origin.
    setHeaderFields(originOf(next.c_str()) == originOf(m_request.url.c_str()));
    curl_easy_setopt(m_easy, CURLOPT_URL, next.c_str());
    // Gives the next hop a full time-out of its own.
    m_lastProgress = lang::uptimeMillis();
    return true;
}

bool UrlDataTask::timedOut(int64_t _now) const
{
    // Measures time without progress, not total time: with a limit of 2500 ms and the last
    // progress at 1000, the task is in time at 3500 and late at 3501.
    return _now - m_lastProgress > m_timeoutMillis;
}

lang::Ptr<UrlError> UrlDataTask::errorFor(CURLcode _result) const
{
    int code = UrlError::Unknown;
    switch (_result) {
    case CURLE_OPERATION_TIMEDOUT: code = UrlError::TimedOut; break;
    case CURLE_URL_MALFORMAT: code = UrlError::BadUrl; break;
    case CURLE_UNSUPPORTED_PROTOCOL: code = UrlError::UnsupportedUrl; break;
    case CURLE_COULDNT_RESOLVE_HOST: code = UrlError::CannotFindHost; break;
    case CURLE_COULDNT_CONNECT: code = UrlError::CannotConnectToHost; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: code = UrlError::NetworkConnectionLost; break;
    case CURLE_TOO_MANY_REDIRECTS: code = UrlError::TooManyRedirects; break;
    case CURLE_WEIRD_SERVER_REPLY: code = UrlError::BadServerResponse; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: code = UrlError::ServerCertificateUntrusted; break;
    case CURLE_SSL_CONNECT_ERROR: code = UrlError::SecureConnectionFailed; break;
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK: code = UrlError::Cancelled; break;
    default: break;
    }
    // libcurl's text for this transfer is preferred; the general text for the code stands in when
    // the buffer is empty.
    return lang::Ptr<UrlError>(new UrlError(code, m_errorText[0] != '\0' ? m_errorText : curl_easy_strerror(_result)));
}

} // namespace net
