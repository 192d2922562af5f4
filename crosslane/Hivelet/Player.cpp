/*
 * Passes the game's player calls to cloud player objects. A Player acts on the object it shares
 * with the session, while an OtherPlayer copies the whole cloud record on construction and
 * assignment.
 */
#include "crosslane/Hivelet/Player.h"

#include "zcs/session/Player.h"
#include "zcs/session/PlayerImpl.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

Player::Player(std::shared_ptr<zcs::Player> _player) : m_player(std::move(_player)) {}

Player::~Player() = default;

std::string Player::GetId() const
{
    return m_player->getId();
}

std::string Player::GetCustomerId() const
{
    return m_player->getCustomerId();
}

void Player::AddNetwork(const NetworkCredentials& _credentials, const std::function<void()>& _onSuccess,
                        const std::function<void(ErrorCode)>& _onError)
{
    SendWithCredentials(
        "Player",
        [&] {
            // _onError is copied because the answer can come after AddNetwork has returned. The
            // outer lambdas may capture by reference, since SendWithCredentials runs them before
            // it returns.
            m_player->addNetwork(ToCloudCredentials(_credentials), _onSuccess,
                                 [_onError](zcs::Player::ErrorCode _code) { _onError(static_cast<ErrorCode>(_code)); });
        },
        [&] { _onError(OtherError); });
}

// m_player is set from construction on, so assignment and the getter use it without a null test.
OtherPlayer::OtherPlayer() : m_player(new zcs::InstantiableOtherPlayer(std::make_unique<zcs::PlayerImpl>())) {}

OtherPlayer::OtherPlayer(const OtherPlayer& _other) : m_player(new zcs::OtherPlayer(*_other.m_player)) {}

OtherPlayer& OtherPlayer::operator=(const OtherPlayer& _other)
{
    *m_player = *_other.m_player;
    return *this;
}

OtherPlayer& OtherPlayer::operator=(const zcs::OtherPlayer& _player)
{
    *m_player = _player;
    return *this;
}

// Defined here because deleting through the unique_ptr needs the complete zcs::OtherPlayer, which
// the header only declares.
OtherPlayer::~OtherPlayer() = default;

std::string OtherPlayer::GetOtherPlayerAccountId() const
{
    return m_player->getId();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
