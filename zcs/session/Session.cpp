#include "zcs/session/Session.h"

#include "zcs/session/SessionImpl.h"

namespace zcs {

Session::Session(const IdentitySessionParameters& _parameters) : m_impl(std::make_shared<SessionImpl>(_parameters)) {}

Session::~Session() = default;

std::vector<std::string> Session::decorateRequest()
{
    return m_impl->decorateRequest();
}

std::string Session::getPlayerId()
{
    return m_impl->getPlayerId();
}

std::string Session::getUserId()
{
    return m_impl->getUserId();
}

std::string Session::getAccessToken()
{
    return m_impl->getAccessToken();
}

const IdentitySessionParameters& Session::getParameters()
{
    return m_impl->getParameters();
}

void Session::restore(const std::string& _refreshToken, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->restore(_refreshToken, std::move(_onSuccess), std::move(_onError));
}

AccessToken Session::getCurrentAccessToken()
{
    return m_impl->getCurrentAccessToken();
}

void Session::updateAccessToken()
{
    m_impl->updateAccessToken();
}

std::string Session::getRefreshToken()
{
    return m_impl->getRefreshToken();
}

std::string Session::getEnvironmentHeader()
{
    return m_impl->getEnvironmentHeader();
}

uint64_t Session::getSessionId()
{
    return m_impl->getSessionId();
}

} // namespace zcs
