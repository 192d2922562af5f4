/*
 * Collects one transfer's response under a single mutex, shared by the session thread that reports
 * and the main thread that reads. Every ending passes through close, where the first result wins.
 * The did methods check m_closed before they store anything, so late reports change nothing.
 */
#include "crosslane/ConnectionHandler.h"

#include "crosslane/IHttpRequest.h"
#include "engine/Core/Log.h"
#include "tarnel/modules/net/UrlError.h"

namespace Kelvane::Crosslane_Legacy {

namespace {

std::int32_t StateForError(const net::UrlError& _error)
{
    switch (_error.getCode()) {
    case net::UrlError::TimedOut: return IHttpRequest::eTimedOut;
    case net::UrlError::CannotFindHost: return IHttpRequest::eHostNotFound;
    case net::UrlError::CannotConnectToHost: return IHttpRequest::eCannotConnectToHost;
    default: return IHttpRequest::eFailed;
    }
}

} // namespace

void ConnectionHandler::enableForcedTimeout(std::chrono::milliseconds _after)
{
    std::lock_guard lock(m_mutex);
    m_forcedTimeout = std::chrono::steady_clock::now() + _after;
}

void ConnectionHandler::fail()
{
    std::lock_guard lock(m_mutex);
    close(IHttpRequest::eFailed);
}

void ConnectionHandler::kill()
{
    std::lock_guard lock(m_mutex);
    // While open, m_result still has its initial 0, so this closes without reporting an outcome;
    // after an earlier close it does nothing.
    close(m_result);
}

std::int32_t ConnectionHandler::getResult()
{
    std::lock_guard lock(m_mutex);
    // No timer runs: the deadline takes effect only when the result is asked for, so the request
    // has to keep polling.
    if (!m_closed && m_forcedTimeout && std::chrono::steady_clock::now() >= *m_forcedTimeout)
        close(IHttpRequest::eTimedOut);
    return m_result;
}

std::int32_t ConnectionHandler::getStatusCode() const
{
    std::lock_guard lock(m_mutex);
    return m_httpStatusCode;
}

std::string ConnectionHandler::getETag() const
{
    std::lock_guard lock(m_mutex);
    return m_etag;
}

const std::string* ConnectionHandler::getBody() const
{
    std::lock_guard lock(m_mutex);
    // The pointer stays usable after the lock is released because a closed handler refuses further
    // data. It is valid only as long as the handler.
    return m_result == IHttpRequest::eCompleted ? &m_receivedDataBuffer : nullptr;
}

bool ConnectionHandler::didReceiveResponse(int _statusCode, std::string _eTag)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_httpStatusCode = _statusCode;
    m_etag = std::move(_eTag);
    return true;
}

bool ConnectionHandler::didReceiveData(const char* _bytes, std::size_t _length)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    // Compares with the room left instead of adding, so a huge length cannot wrap; the buffer
    // never exceeds the limit, so the subtraction cannot either. With a limit of 100 and 90 held,
    // 10 more bytes fit and 11 fail.
    if (_length > m_maxBodySize - m_receivedDataBuffer.size()) {
        Engine::LogError(("HttpRequestService: the response body is over the request's limit of "
                          + std::to_string(m_maxBodySize) + " bytes; the request fails")
                             .c_str());
        close(IHttpRequest::eFailed);
        return false;
    }
    m_receivedDataBuffer.append(_bytes, _length);
    return true;
}

void ConnectionHandler::didComplete(const net::UrlError* _error)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    close(_error == nullptr ? IHttpRequest::eCompleted : StateForError(*_error));
}

// Callers already hold the mutex, which is not recursive, so locking here would deadlock. Swapping
// the buffer with a temporary gives its memory back, which clear need not do.
void ConnectionHandler::close(std::int32_t _result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_result = _result;
    // A body counts only when the transfer completed.
    if (_result != IHttpRequest::eCompleted)
        std::string().swap(m_receivedDataBuffer);
}

} // namespace Kelvane::Crosslane_Legacy
