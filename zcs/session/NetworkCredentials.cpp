/*
 * Pairs an external network with the player's token there, and looks up the network's wire name
 * and player record key in one table.
 */
#include "zcs/session/NetworkCredentials.h"

#include "zcs/core/Exception.h"

namespace zcs {

namespace {

struct NetworkNames {
    const char* name;
    const char* idKey;
};

// Indexed by the enumeration's value, so the rows must keep its order: GOOGLE is 4 and picks the
// fifth row.
const NetworkNames kNames[NetworkCredentials::kNetworkCount] = {
    {"facebook", "facebookNetworkId"},
    {"gamecenter", "gameCenterNetworkId"},
    {"dummy", "dummyNetworkId"},
    {"zumelaccount", "zumelAccountNetworkId"},
    {"google", "googleNetworkId"},
};

// A Network cast from a number may lie outside the table: -1 and 5 both fail here.
bool isKnown(NetworkCredentials::Network _network)
{
    return _network >= 0 && _network < NetworkCredentials::kNetworkCount;
}

} // namespace

NetworkCredentials::NetworkCredentials(Network _network, const std::string& _token) : m_record{_network, _token} {}

NetworkCredentials::NetworkCredentials(const NetworkCredentials& _other) = default;

NetworkCredentials& NetworkCredentials::operator=(const NetworkCredentials& _other) = default;

NetworkCredentials::~NetworkCredentials() = default;

NetworkCredentials::Network NetworkCredentials::getNetwork() const
{
    return m_record.network;
}

std::string NetworkCredentials::getNetworkName() const
{
    if (!isKnown(m_record.network))
        throw Exception("Invalid network");
    return kNames[m_record.network].name;
}

const std::string& NetworkCredentials::getToken() const
{
    return m_record.token;
}

const char* NetworkCredentials::networkIdKey(Network _network)
{
    // An unknown network gives an empty string here, where getNetworkName throws.
    return isKnown(_network) ? kNames[_network].idKey : "";
}

} // namespace zcs
