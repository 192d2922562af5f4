/*
 * Forwards the calls of the kit's session service to one shared cloud session, converting
 * credentials, enum values, players and tokens on the way. Success callbacks without arguments
 * pass straight through, while error callbacks go through ToCloudErrorCallback so that the caller
 * sees kit error codes. The class adds no field but the session pointer, so whoever else holds
 * that pointer works on the same login.
 */
#include "crosslane/Hivelet/SessionServiceCpp.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

zcs::Session::ErrorCallback ToCloudErrorCallback(const SessionService::ErrorCallback& _onError)
{
    // The callback is captured by value, so the result does not depend on the caller's reference
    // staying alive. The cast keeps the number, so the two enums must agree value for value.
    return [_onError](zcs::Session::ErrorCode _code) { _onError(static_cast<SessionService::ErrorCode>(_code)); };
}

SessionServiceCpp::SessionServiceCpp(const ServiceConfig& _config)
    : m_session(std::make_shared<zcs::Session>(ToCloudParameters(_config)))
{
}

SessionServiceCpp::SessionServiceCpp(std::shared_ptr<zcs::Session> _session) : m_session(std::move(_session)) {}

// Gives up only this object's share of the session, which lives on while another holder, such as
// one that called GetCloudSession, keeps it.
SessionServiceCpp::~SessionServiceCpp() = default;

bool SessionServiceCpp::HasRestorableSession()
{
    return zcs::Session::hasRestorableSession();
}

void SessionServiceCpp::RegisterPlayer(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
{
    m_session->registerPlayer(_onSuccess, ToCloudErrorCallback(_onError));
}

void SessionServiceCpp::Login(const NetworkCredentials& _credentials, const SuccessCallback& _onSuccess,
                              const ErrorCallback& _onError)
{
    // The credentials are converted inside the first lambda, so SendWithCredentials decides
    // whether conversion and login run at all; the second lambda reports OtherError to the caller
    // instead. Both capture by reference, which holds only while they run before Login returns.
    SendWithCredentials(
        "SessionService",
        [&] { m_session->login(ToCloudCredentials(_credentials), _onSuccess, ToCloudErrorCallback(_onError)); },
        [&] { _onError(OtherError); });
}

void SessionServiceCpp::Restore(const SuccessCallback& _onSuccess, const ErrorCallback& _onError)
{
    m_session->restore(_onSuccess, ToCloudErrorCallback(_onError));
}

void SessionServiceCpp::Restore(const std::string& _refreshToken, const SuccessCallback& _onSuccess,
                                const ErrorCallback& _onError)
{
    m_session->restore(_refreshToken, _onSuccess, ToCloudErrorCallback(_onError));
}

void SessionServiceCpp::Attach(const std::function<std::string()>& _provider, const ErrorCallback& _onError)
{
    KELVANE_ASSERT(_provider, "Crosslane/Hivelet/SessionServiceCpp");
    m_session->attach(_provider, ToCloudErrorCallback(_onError));
}

Player SessionServiceCpp::GetCurrentPlayer()
{
    return Player(m_session->getCurrentPlayer());
}

void SessionServiceCpp::FindPlayers(IdType _type, const std::vector<std::string>& _ids,
                                    const PlayersCallback& _onSuccess, const ErrorCallback& _onError)
{
    // _type is cast by number, so both IdType enums must use the same values. An empty answer
    // still calls _onSuccess, with an empty map.
    m_session->findPlayers(
        static_cast<zcs::Session::IdType>(_type), _ids,
        [_onSuccess](const std::map<std::string, zcs::OtherPlayer>& _found) {
            // The caller's map shares nothing with the cloud answer.
            std::map<std::string, OtherPlayer> players;
            // operator[] first makes a default player and then assigns the converted one, so the
            // kit's OtherPlayer needs a default constructor.
            for (const auto& [id, player] : _found)
                players[id] = player;
            _onSuccess(players);
        },
        ToCloudErrorCallback(_onError));
}

std::string SessionServiceCpp::GetRefreshToken()
{
    return m_session->getRefreshToken();
}

AccessToken SessionServiceCpp::GetAccessToken()
{
    return AccessToken(m_session->getCurrentAccessToken());
}

void SessionServiceCpp::UpdateAccessToken(const TokenCallback& _onSuccess, const ErrorCallback& _onError)
{
    // The cloud token comes by reference, so it is turned into a kit token, which keeps its own
    // copy, before the caller sees it.
    m_session->updateAccessToken([_onSuccess](const zcs::AccessToken& _token) { _onSuccess(AccessToken(_token)); },
                                 ToCloudErrorCallback(_onError));
}

void SessionServiceCpp::UpdateAccessToken()
{
    m_session->updateAccessToken();
}

std::string SessionServiceCpp::GetEnvironmentHeader()
{
    return m_session->getEnvironmentHeader();
}

uint64_t SessionServiceCpp::GetSessionId()
{
    return m_session->getSessionId();
}

void SessionServiceCpp::SetVariable(const std::string& _name, const zcs::Variant& _value)
{
    // Relies on the order of the Variant type enum: kinds numbered from STRING to DOUBLE pass, and
    // one outside that range is logged and dropped, leaving the session unchanged.
    if (_value.getType() < zcs::Variant::STRING || _value.getType() > zcs::Variant::DOUBLE) {
        Engine::LogError("SessionService: a session variable without a value of a known kind is not set");
        return;
    }
    m_session->setProperty(_name, _value);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
