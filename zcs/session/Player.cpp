/*
 * Passes calls on players through to PlayerImpl. Player holds its implementation by shared
 * pointer, while OtherPlayer is its sole owner and copies it whole. The instantiable classes only
 * hand an implementation to their base.
 */
#include "zcs/session/Player.h"

#include "zcs/session/PlayerImpl.h"

namespace zcs {

Player::Player(std::shared_ptr<PlayerImpl> _impl) : m_impl(std::move(_impl)) {}

Player::~Player() = default;

const std::string& Player::getId() const
{
    return m_impl->getId();
}

const std::string& Player::getCustomerId() const
{
    return m_impl->getCustomerId();
}

void Player::addNetwork(const NetworkCredentials& _credentials, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->addNetwork(_credentials, std::move(_onSuccess), std::move(_onError));
}

InstantiablePlayer::InstantiablePlayer() : Player(std::make_shared<PlayerImpl>()) {}

InstantiablePlayer::InstantiablePlayer(std::shared_ptr<PlayerImpl> _impl) : Player(std::move(_impl)) {}

InstantiableOtherPlayer::InstantiableOtherPlayer(std::unique_ptr<PlayerImpl> _impl) : OtherPlayer(std::move(_impl)) {}

OtherPlayer::OtherPlayer(std::unique_ptr<PlayerImpl> _impl) : m_impl(std::move(_impl)) {}

// Copies the implementation itself, so _other must have one, and the two objects are independent
// afterwards.
OtherPlayer::OtherPlayer(const OtherPlayer& _other) : m_impl(std::make_unique<PlayerImpl>(*_other.m_impl)) {}

OtherPlayer& OtherPlayer::operator=(const OtherPlayer& _other)
{
    // The copy is complete before the old implementation is released, so an exception while
    // copying leaves this object as it was.
    if (this != &_other)
        m_impl = std::make_unique<PlayerImpl>(*_other.m_impl);
    return *this;
}

OtherPlayer::~OtherPlayer() = default;

const std::string& OtherPlayer::getId() const
{
    return m_impl->getId();
}

} // namespace zcs
