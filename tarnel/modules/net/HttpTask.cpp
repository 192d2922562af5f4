/*
 * Collects the reply to one request as its transfer reports it: the head first, then the body in
 * pieces, passed to the data callback or kept in memory up to a limit. Both callbacks run under
 * the task's lock, on the thread that reports the transfer. A refused piece leaves its reason in
 * m_failure, from which the queue later builds the error.
 */
#include "tarnel/modules/net/HttpTask.h"

#include "tarnel/modules/lang/Text.h"

#include <atomic>

namespace net {

void HttpTaskImpl::onResponse(const UrlResponse& _response)
{
    m_response.statusCode = _response.statusCode;
    m_response.url = _response.url;
    m_response.headers.clear();
    for (const auto& [name, value] : _response.headers)
        m_response.headers.push_back(lang::printToString("%s: %s", name.c_str(), value.c_str()));
    m_response.cookies = _response.cookies;
    lang::MutexLock lock(m_mutex);
    if (m_headCallback)
        m_headCallback(m_response);
}

bool HttpTaskImpl::onData(const char* _bytes, std::size_t _length)
{
    lang::MutexLock lock(m_mutex);
    if (m_dataCallback) {
        m_dataCallback(_bytes, _length);
        return true;
    }
    // Compared by subtraction so that a huge length cannot wrap a sum: with a limit of 100 and 90
    // bytes stored, 10 more fit and 11 are refused. The limit must not be lowered below what is
    // already stored, or the difference itself wraps.
    if (_length > m_bodyLimit - m_response.body.size()) {
        m_failure = lang::printToString("The reply is longer than the limit of %zu bytes", m_bodyLimit);
        return false;
    }
    m_response.body.append(_bytes, _length);
    return true;
}

uint64_t HttpTask::nextId()
{
    static std::atomic<uint64_t> counter{1};
    return counter.fetch_add(1);
}

} // namespace net
