/*
 * Carries network account credentials to and from the cloud client. ToCloudCredentials builds the
 * cloud value for a call, and a service calls it inside the _send it gives to SendWithCredentials,
 * so a conversion that throws ends in the refusal callback.
 */
#include "crosslane/Hivelet/NetworkCredentials.h"

#include "engine/Core/Log.h"

#include <exception>

namespace Kelvane::Crosslane_Legacy::Hivelet {

NetworkCredentialsCpp::NetworkCredentialsCpp() : m_credentials(zcs::NetworkCredentials::DUMMY, "") {}

void NetworkCredentialsCpp::Assign(const zcs::NetworkCredentials& _credentials)
{
    m_credentials = _credentials;
}

int32_t NetworkCredentialsCpp::GetNetwork() const
{
    return m_credentials.getNetwork();
}

std::string NetworkCredentialsCpp::GetNetworkName() const
{
    return m_credentials.getNetworkName();
}

std::string NetworkCredentialsCpp::GetToken() const
{
    return m_credentials.getToken();
}

zcs::NetworkCredentials ToCloudCredentials(const NetworkCredentials& _credentials)
{
    // The cast checks nothing: an unknown number reaches the cloud constructor as it is.
    return zcs::NetworkCredentials(static_cast<zcs::NetworkCredentials::Network>(_credentials.GetNetwork()),
                                   _credentials.GetToken());
}

void SendWithCredentials(const char* _caller, const std::function<void()>& _send,
                         const std::function<void()>& _onRefused)
{
    // Everything _send does is covered, not just the conversion. What _onRefused throws still
    // reaches the caller.
    try {
        _send();
    } catch (const std::exception&) {
        Engine::LogError((std::string(_caller) + ": credentials the cloud client cannot read").c_str());
        _onRefused();
    }
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
