/*
 * Keeps the data of one HTTP request in a heap-allocated Impl that belongs to a single Request.
 * The setters only store or append, and getUrl joins the URL and parameters anew at each call.
 */
#include "zcs/core/Request.h"

namespace zcs {

Request::Request(const std::string& _url) : m_impl(std::make_unique<Impl>())
{
    m_impl->url = _url;
}

// With the copy operations declared there are no implicit moves, so std::move on a Request copies
// it and m_impl is never null.
Request::Request(const Request& _other) : m_impl(std::make_unique<Impl>(*_other.m_impl)) {}

Request& Request::operator=(const Request& _other)
{
    if (this != &_other)
        m_impl = std::make_unique<Impl>(*_other.m_impl);
    return *this;
}

Request::~Request() = default;

void Request::addParameter(const std::pair<std::string, std::string>& _parameter)
{
    m_impl->parameters.push_back(_parameter);
}

void Request::addHeader(const std::string& _line)
{
    m_impl->headers.insert(_line);
}

void Request::setBody(const Body& _body)
{
    for (const std::string& line : _body.getHeaders())
        m_impl->headers.insert(line);
    // Appends, so a second body follows the first: "a" and then "b" gives "ab".
    m_impl->body += _body.getContent();
}

void Request::setUrl(const std::string& _url)
{
    m_impl->url = _url;
}

std::string Request::getUrl() const
{
    if (m_impl->parameters.empty())
        return m_impl->url;
    // The "?" is added without looking at the URL, which must not hold a query of its own when
    // parameters are used.
    return m_impl->url + "?" + core::toQueryString(m_impl->parameters);
}

std::string Request::getBody() const
{
    return m_impl->body;
}

const std::set<std::string>& Request::getHeaders() const
{
    return m_impl->headers;
}

void Request::setTimeout(uint32_t _milliseconds)
{
    m_impl->timeout = _milliseconds;
}

uint32_t Request::getTimeout() const
{
    return m_impl->timeout;
}

} // namespace zcs
