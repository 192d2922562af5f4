/*
 * Forwards the public session interface to a shared SessionImpl, which holds the state and does
 * the work. What is decided here is small: where the stored refresh token comes from, and that
 * attaching needs a callback. Callbacks are moved on, so they belong to the implementation after
 * the call.
 */
#include "zcs/session/Session.h"

#include "zcs/core/Exception.h"
#include "zcs/session/SessionImpl.h"

namespace zcs {

// The implementation must be owned by a shared_ptr, because it hands out weak and shared pointers
// to itself for its players and requests.
Session::Session(const IdentitySessionParameters& _parameters) : m_impl(std::make_shared<SessionImpl>(_parameters)) {}

Session::~Session() = default;

std::vector<std::string> Session::decorateRequest()
{
    return m_impl->decorateRequest();
}

// The player id and the user id are the same value, so both getters ask for the user id.
std::string Session::getPlayerId()
{
    return m_impl->getUserId();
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

bool Session::hasRestorableSession()
{
    // Reads the stored token afresh and needs no session object, so a host can choose between
    // restore() and registerPlayer() beforehand.
    return !SessionImpl::readStoredRefreshToken().empty();
}

void Session::registerPlayer(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->registerPlayer(std::move(_onSuccess), std::move(_onError));
}

void Session::login(const NetworkCredentials& _credentials, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->login(_credentials, std::move(_onSuccess), std::move(_onError));
}

void Session::restore(SuccessCallback _onSuccess, ErrorCallback _onError)
{
    // An empty stored token is passed on too; the implementation reports it through _onError.
    m_impl->restore(SessionImpl::readStoredRefreshToken(), std::move(_onSuccess), std::move(_onError));
}

void Session::restore(const std::string& _refreshToken, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->restore(_refreshToken, std::move(_onSuccess), std::move(_onError));
}

void Session::attach(AttachCallback _onAttachedTokenUpdateRequested, ErrorCallback _onError)
{
    // Checked before the implementation is touched, so the throw leaves the session free for
    // another way to initialise.
    if (!_onAttachedTokenUpdateRequested)
        throw Exception("Cannot attach a session without a valid onAttachedTokenUpdateRequested callback!");
    m_impl->attach(std::move(_onAttachedTokenUpdateRequested), std::move(_onError));
}

bool Session::initializeFromResponse(const std::string& _text)
{
    return m_impl->initializeFromResponse(_text);
}

std::shared_ptr<Player> Session::getCurrentPlayer()
{
    return m_impl->getCurrentPlayer();
}

void Session::findPlayers(IdType _type, const std::vector<std::string>& _ids, PlayersCallback _onSuccess,
                          ErrorCallback _onError)
{
    m_impl->findPlayers(_type, _ids, std::move(_onSuccess), std::move(_onError));
}

AccessToken Session::getCurrentAccessToken()
{
    return m_impl->getCurrentAccessToken();
}

void Session::updateAccessToken(TokenCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->updateAccessToken(std::move(_onSuccess), std::move(_onError));
}

void Session::updateAccessToken()
{
    m_impl->updateAccessToken();
}

std::string Session::getRefreshToken()
{
    return m_impl->getRefreshToken();
}

bool Session::isRefreshTokenEmpty()
{
    return m_impl->isRefreshTokenEmpty();
}

bool Session::renewAccessToken()
{
    return m_impl->renewAccessToken();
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
