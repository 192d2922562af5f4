#pragma once
#include <cstdint>
#include <string>

namespace zcs {

// An external network and the player's token there: what a session logs in with
// and what a player links to its account.
class NetworkCredentials {
public:
    enum Network : int32_t { FACEBOOK = 0, GAMECENTER = 1, DUMMY = 2, ZUMEL_ACCOUNT = 3, GOOGLE = 4 };
    static constexpr int32_t kNetworkCount = 5;

    NetworkCredentials(Network _network, const std::string& _token);
    NetworkCredentials(const NetworkCredentials& _other);
    NetworkCredentials& operator=(const NetworkCredentials& _other);
    virtual ~NetworkCredentials();

    Network getNetwork() const;
    // The network's name on the wire ("facebook", ...); throws zcs::Exception
    // "Invalid network" for a value outside the enumeration.
    std::string getNetworkName() const;
    const std::string& getToken() const;

    // The player record's key of the network's id ("facebookNetworkId", ...).
    static const char* networkIdKey(Network _network);

private:
    struct Record {
        Network network;
        std::string token;
    };
    Record m_record;
};

} // namespace zcs
