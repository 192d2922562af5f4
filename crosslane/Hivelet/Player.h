#pragma once
#include "crosslane/Hivelet/NetworkCredentials.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {
class Player;
class OtherPlayer;
} // namespace zcs

namespace Kelvane::Crosslane_Legacy::Hivelet {

// A handle of the session's current cloud player. The session owns the player;
// handles share it, and two handles from one session reach the same player.
class Player {
public:
    // The cloud player's numbers, passed on unchanged.
    enum ErrorCode : int32_t {
        BadRequest = 0,
        Conflict = 1, // the network account belongs to another player
        Status460 = 2,
        ConnectionFailed = 3,
        Unauthorised = 4,
        OtherError = 5,
    };

    explicit Player(std::shared_ptr<zcs::Player> _player);
    virtual ~Player();

    std::string GetId() const;
    // The record's "customerId" as JSON text.
    std::string GetCustomerId() const;
    // Links another network account to the player; one callback runs later on the
    // main thread.
    void AddNetwork(const NetworkCredentials& _credentials, const std::function<void()>& _onSuccess,
                    const std::function<void(ErrorCode)>& _onError);

private:
    std::shared_ptr<zcs::Player> m_player;
};

// A player found by FindPlayers: its own deep copy of the cloud record.
class OtherPlayer {
public:
    OtherPlayer();
    OtherPlayer(const OtherPlayer& _other);
    OtherPlayer& operator=(const OtherPlayer& _other);
    OtherPlayer& operator=(const zcs::OtherPlayer& _player);
    ~OtherPlayer();

    std::string GetOtherPlayerAccountId() const;

private:
    std::unique_ptr<zcs::OtherPlayer> m_player;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
