#pragma once
#include "zcs/session/NetworkCredentials.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// An external network account (0 "facebook", 1 "gamecenter", 2 "dummy",
// 3 "zumelaccount", 4 "google") and the player's token there, as the session
// and migration services read it: only through these three operations.
class NetworkCredentials {
public:
    virtual int32_t GetNetwork() const = 0;
    virtual std::string GetNetworkName() const = 0;
    virtual std::string GetToken() const = 0;
    virtual ~NetworkCredentials() = default;
};

// Credentials holding a cloud credentials value; default: "dummy" with no token.
class NetworkCredentialsCpp : public NetworkCredentials {
public:
    NetworkCredentialsCpp();
    void Assign(const zcs::NetworkCredentials& _credentials);

    int32_t GetNetwork() const override;
    // Throws zcs::Exception "Invalid network" for a number of no known network.
    std::string GetNetworkName() const override;
    std::string GetToken() const override;

private:
    zcs::NetworkCredentials m_credentials;
};

// The cloud value for one call, read through the virtual operations so any
// implementation can be passed.
zcs::NetworkCredentials ToCloudCredentials(const NetworkCredentials& _credentials);

// Runs _send, which hands the cloud form of credentials to the cloud client.
// Credentials it cannot read (no known network, a token of the wrong form) throw
// before anything is sent: that is logged under _caller and _onRefused runs instead.
void SendWithCredentials(const char* _caller, const std::function<void()>& _send,
                         const std::function<void()>& _onRefused);

} // namespace Kelvane::Crosslane_Legacy::Hivelet
