#include "crosslane/UrlLoader.h"

#include "crosslane/ConnectionHandler.h"
#include "tarnel/modules/net/UrlSession.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Kelvane::Crosslane_Legacy {

namespace {

bool EqualsIgnoringCase(std::string_view _a, std::string_view _b)
{
    const auto lower = [](char _c) { return _c >= 'A' && _c <= 'Z' ? char(_c - 'A' + 'a') : _c; };
    return _a.size() == _b.size() && std::equal(_a.begin(), _a.end(), _b.begin(), [&](char _x, char _y) {
               return lower(_x) == lower(_y);
           });
}

std::string ETagOf(const net::UrlResponse& _response)
{
    for (const auto& [name, value] : _response.headers) {
        if (EqualsIgnoringCase(name, "ETag"))
            return value;
    }
    return std::string();
}

} // namespace

// Hands each transfer's events to its handler, on the session's thread. A
// transfer leaves the table when it completes.
class UrlLoader::SessionDelegate : public net::UrlSessionDelegate {
public:
    void add(const net::UrlDataTask* _task, std::shared_ptr<ConnectionHandler> _handler)
    {
        std::lock_guard lock(m_mutex);
        m_handlers.emplace(_task, std::move(_handler));
    }

    bool didReceiveResponse(net::UrlDataTask& _task) override
    {
        const std::shared_ptr<ConnectionHandler> handler = find(_task);
        const net::UrlResponse& response = _task.getResponse();
        return handler && handler->didReceiveResponse(response.statusCode, ETagOf(response));
    }

    bool didReceiveData(net::UrlDataTask& _task, const char* _bytes, std::size_t _length) override
    {
        const std::shared_ptr<ConnectionHandler> handler = find(_task);
        return handler && handler->didReceiveData(_bytes, _length);
    }

    void didComplete(net::UrlDataTask& _task, const lang::Ptr<net::UrlError>& _error) override
    {
        std::shared_ptr<ConnectionHandler> handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_handlers.find(&_task);
            if (it == m_handlers.end())
                return;
            handler = std::move(it->second);
            m_handlers.erase(it);
        }
        handler->didComplete(_error.get());
    }

    // Every running transfer has completed with the error already.
    void didBecomeInvalid(const net::UrlError&) override {}

private:
    std::shared_ptr<ConnectionHandler> find(const net::UrlDataTask& _task)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_handlers.find(&_task);
        return it == m_handlers.end() ? nullptr : it->second;
    }

    std::mutex m_mutex;
    std::unordered_map<const net::UrlDataTask*, std::shared_ptr<ConnectionHandler>> m_handlers;
};

UrlLoader::UrlLoader() : m_delegate(std::make_shared<SessionDelegate>())
{}

UrlLoader::~UrlLoader()
{
    if (m_session)
        m_session->invalidateAndCancel();
}

void UrlLoader::start(net::UrlRequest _request, std::shared_ptr<ConnectionHandler> _handler)
{
    // Made at the first request: making it sets up libcurl and its TLS library, which a player
    // who never goes online would carry for nothing.
    if (!m_session)
        m_session.reset(new net::UrlSession(0.0, m_delegate));
    lang::Ptr<net::UrlDataTask> task = m_session->dataTask(std::move(_request));
    // Known before it can report anything.
    m_delegate->add(task.get(), std::move(_handler));
    task->resume();
}

} // namespace Kelvane::Crosslane_Legacy
