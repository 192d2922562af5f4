/*
 * Collects what describes a request and hands it to a queue. The constructor creates the
 * HttpTaskImpl at once, and the setters write straight into it, either into its UrlRequest or into
 * its callback slots. submit gives that object away, so whatever reaches through m_impl has to be
 * called before it.
 */
#include "tarnel/modules/net/AsyncHttpRequest.h"

#include "tarnel/modules/net/HttpTaskQueue.h"

namespace net {

namespace {

// Indexed by the Method value, so the order must match the enum: DELETE is 4 and picks the fifth
// name.
const char* const kMethodNames[] = {"GET", "HEAD", "POST", "PUT", "DELETE"};

} // namespace

AsyncHttpRequest AsyncHttpRequest::get(const std::string& _url, int64_t _timeoutMillis)
{
    return AsyncHttpRequest(GET, _url, _timeoutMillis);
}

AsyncHttpRequest AsyncHttpRequest::head(const std::string& _url, int64_t _timeoutMillis)
{
    return AsyncHttpRequest(HEAD, _url, _timeoutMillis);
}

AsyncHttpRequest AsyncHttpRequest::post(const std::string& _url, int64_t _timeoutMillis)
{
    return AsyncHttpRequest(POST, _url, _timeoutMillis);
}

AsyncHttpRequest AsyncHttpRequest::put(const std::string& _url, int64_t _timeoutMillis)
{
    return AsyncHttpRequest(PUT, _url, _timeoutMillis);
}

AsyncHttpRequest AsyncHttpRequest::del(const std::string& _url, int64_t _timeoutMillis)
{
    return AsyncHttpRequest(DELETE, _url, _timeoutMillis);
}

AsyncHttpRequest::AsyncHttpRequest(Method _method, const std::string& _url, int64_t _timeoutMillis)
    : m_method(_method)
{
    UrlRequest request;
    request.url = _url;
    request.method = kMethodNames[_method];
    // Milliseconds become seconds with the fraction kept: 1500 gives 1.5.
    request.timeoutSeconds = static_cast<double>(_timeoutMillis) * 0.001;
    m_impl.reset(new HttpTaskImpl(std::move(request)));
}

// A request that was moved from has a null m_impl, as after submit; it can only be destroyed or
// assigned to.
AsyncHttpRequest::AsyncHttpRequest(AsyncHttpRequest&&) noexcept = default;
AsyncHttpRequest& AsyncHttpRequest::operator=(AsyncHttpRequest&&) noexcept = default;
AsyncHttpRequest::~AsyncHttpRequest() = default;

void AsyncHttpRequest::setHeader(std::string_view _name, std::string_view _value)
{
    // Both views are copied, so the caller's text need not outlive the call.
    m_impl->m_request.setHeader(std::string(_name), std::string(_value));
}

void AsyncHttpRequest::setShareCookies(bool _share)
{
    m_impl->m_request.shareCookies = _share;
}

void AsyncHttpRequest::addHeaderLine(std::string_view _line)
{
    // Later colons stay in the value: "A:b:c" gives the name "A" and the value "b:c".
    const std::size_t colon = _line.find(':');
    if (colon == std::string_view::npos)
        setHeader(_line, std::string_view());
    else
        setHeader(_line.substr(0, colon), _line.substr(colon + 1));
}

void AsyncHttpRequest::appendBody(const void* _bytes, std::size_t _length)
{
    // Adds to what is there, so a body can be built in pieces. The length decides, and zero bytes
    // are kept.
    m_impl->m_request.body.append(static_cast<const char*>(_bytes), _length);
}

void AsyncHttpRequest::setHeadCallback(HttpTaskImpl::HeadCallback _callback)
{
    // The callback is swapped under the task's own mutex, as in the three setters that follow. A
    // second call replaces the earlier callback.
    lang::MutexLock lock(m_impl->m_mutex);
    m_impl->m_headCallback = std::move(_callback);
}

void AsyncHttpRequest::setDataCallback(HttpTaskImpl::DataCallback _callback)
{
    lang::MutexLock lock(m_impl->m_mutex);
    m_impl->m_dataCallback = std::move(_callback);
}

void AsyncHttpRequest::setResponseCallback(HttpTaskImpl::ResponseCallback _callback)
{
    lang::MutexLock lock(m_impl->m_mutex);
    m_impl->m_responseCallback = std::move(_callback);
}

void AsyncHttpRequest::setErrorCallback(HttpTaskImpl::ErrorCallback _callback)
{
    lang::MutexLock lock(m_impl->m_mutex);
    m_impl->m_errorCallback = std::move(_callback);
}

void AsyncHttpRequest::setBodyLimit(std::size_t _bytes)
{
    m_impl->m_bodyLimit = _bytes;
}

HttpTask AsyncHttpRequest::submit(HttpTaskQueue& _queue)
{
    // release gives up ownership as the lang::Ptr takes it; with get instead, two owners would
    // delete the same task.
    return _queue.startTask(lang::Ptr<HttpTaskImpl>(m_impl.release()));
}

const UrlRequest& AsyncHttpRequest::getUrlRequest() const
{
    // The reference points into the task, so it must not be kept past submit.
    return m_impl->m_request;
}

} // namespace net
