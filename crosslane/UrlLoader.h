#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/net/UrlRequest.h"

#include <memory>

namespace net {
class UrlSession;
}

namespace Kelvane::Crosslane_Legacy {

class ConnectionHandler;

// The URL loading under the kit's HTTP requests: one URL session, made at the
// first start, whose thread runs every transfer and reports each to the
// connection handler it was started with. Start is called on one thread only.
// Destroying the loader cancels the transfers still running.
class UrlLoader {
public:
    UrlLoader();
    ~UrlLoader();
    UrlLoader(const UrlLoader&) = delete;
    UrlLoader& operator=(const UrlLoader&) = delete;

    void start(net::UrlRequest _request, std::shared_ptr<ConnectionHandler> _handler);

private:
    class SessionDelegate;

    std::shared_ptr<SessionDelegate> m_delegate;
    lang::Ptr<net::UrlSession> m_session;
};

} // namespace Kelvane::Crosslane_Legacy
