#pragma once
#include "zcs/session/NetworkCredentials.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class PlayerImpl;

// The backend's account of the signed-in player, made by the session from each
// session answer. Use it on the host's thread; addNetwork's callbacks run there.
class Player {
public:
    enum ErrorCode : int32_t {
        BAD_REQUEST = 0,
        CONFLICT = 1,
        STATUS_460 = 2,
        NETWORK_ERROR = 3,
        UNAUTHORIZED = 4,
        OTHER_ERROR = 5,
    };
    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode)>;

    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const std::string& getId() const;
    // The record's "customerId" as compact JSON text: a number's digits, a text
    // with its quotes; empty when absent.
    const std::string& getCustomerId() const;
    // Links the network to this player; the player's network id follows the
    // backend's answer. A player without a session fails at once.
    void addNetwork(const NetworkCredentials& _credentials, SuccessCallback _onSuccess, ErrorCallback _onError);

    // The record behind the player (networks, profile, migrated).
    const PlayerImpl& getImpl() const { return *m_impl; }

protected:
    explicit Player(std::shared_ptr<PlayerImpl> _impl);

private:
    // Shared with the replies of addNetwork in flight, which update it.
    std::shared_ptr<PlayerImpl> m_impl;
};

// Another player, found by Session::findPlayers.
class OtherPlayer {
public:
    OtherPlayer(const OtherPlayer& _other);
    OtherPlayer& operator=(const OtherPlayer& _other);
    virtual ~OtherPlayer();

    const std::string& getId() const;
    const PlayerImpl& getImpl() const { return *m_impl; }

protected:
    explicit OtherPlayer(std::unique_ptr<PlayerImpl> _impl);

private:
    std::unique_ptr<PlayerImpl> m_impl;
};

// The players the session makes: from a record, or empty (the player of a session
// that is not initialised yet).
class InstantiablePlayer : public Player {
public:
    explicit InstantiablePlayer(std::shared_ptr<PlayerImpl> _impl);
    InstantiablePlayer();
};

class InstantiableOtherPlayer : public OtherPlayer {
public:
    explicit InstantiableOtherPlayer(std::unique_ptr<PlayerImpl> _impl);
};

} // namespace zcs
