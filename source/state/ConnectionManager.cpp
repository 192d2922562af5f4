#include "source/state/ConnectionManager.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/AccessToken.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"

namespace Kelvane::Fizzgrove {

ConnectionManager& ConnectionManager::GetInstance()
{
    static ConnectionManager s_manager;
    return s_manager;
}

void ConnectionManager::SetState(int32_t _state)
{
    const int32_t previous = m_state;
    m_state = _state;
    onStateChanged.Emit(_state);
    if (_state != previous && (_state == eConnection_Connected || _state == eConnection_Disconnected))
        onConnectionCompleted.Emit(_state, m_friendsFetched);
}

bool ConnectionManager::Connect()
{
    return false;
}

void ConnectionManager::Disconnect(bool /*_force*/)
{
    m_friendsFetched = 0;
    onFriendsFetched.Emit(0);
    SetState(eConnection_Disconnected);
}

bool ConnectionManager::IsOnlineAndConnected() const
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity && connectivity->IsConnected() && IsConnected();
}

bool ConnectionManager::HasAccessToken() const
{
    return m_session && !m_session->GetAccessToken().GetToken().empty();
}

} // namespace Kelvane::Fizzgrove
