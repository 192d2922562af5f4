#pragma once
#include "tarnel/modules/util/JSON.h"
#include "zcs/session/NetworkCredentials.h"
#include "zcs/session/Player.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;
namespace core {
class AsyncServiceBase;
}

// A player record as the backend sends it ("id", "customerId", "gender",
// "birthday", the networks' ids, "data" with "public" and "private", "migrated").
// Players of the session also know the session and its service, to link
// networks; other players know neither. Read and changed on the host's thread.
class PlayerImpl : public std::enable_shared_from_this<PlayerImpl> {
public:
    enum Gender : int32_t { UNSPECIFIED = 0, MALE = 1, FEMALE = 2 };
    struct Profile {
        std::string birthday;
        Gender gender = UNSPECIFIED;
        std::map<std::string, std::string> publicData;
        std::map<std::string, std::string> privateData;
    };
    // Limits of a data entry, in characters.
    static constexpr std::size_t kMaxDataKeyLength = 20;
    static constexpr std::size_t kMaxDataValueLength = 100;

    // The empty player.
    PlayerImpl();
    // Throws the util::JSON exceptions when the record has a member of the wrong
    // kind or no "id"; a data entry over the limits is left out.
    PlayerImpl(const util::JSON& _record, std::weak_ptr<IdentitySessionBase> _identity,
               core::AsyncServiceBase* _service);
    PlayerImpl(const PlayerImpl& _other) = default;

    const std::string& getId() const { return m_id; }
    const std::string& getCustomerId() const { return m_customerId; }
    bool isMigrated() const { return m_migrated; }
    // Empty when the network is not linked.
    std::string getNetworkId(NetworkCredentials::Network _network) const;
    const std::map<NetworkCredentials::Network, std::string>& getNetworks() const { return m_networks; }
    const Profile& getProfile() const { return m_profile; }

    // False, leaving the data as it was, when the key or the value is too long.
    bool setPublicData(const std::string& _key, const std::string& _value);
    bool setPrivateData(const std::string& _key, const std::string& _value);

    void addNetwork(const NetworkCredentials& _credentials, Player::SuccessCallback _onSuccess,
                    Player::ErrorCallback _onError);

private:
    std::string m_id;
    std::string m_customerId;
    bool m_migrated = false;
    std::map<NetworkCredentials::Network, std::string> m_networks;
    Profile m_profile;
    core::AsyncServiceBase* m_service = nullptr; // the session's own; used only while the session lives
    std::weak_ptr<IdentitySessionBase> m_identity;
};

} // namespace zcs
