#pragma once

namespace Kelvane::Fizzgrove {

// The boss AI player of boss levels. Least form: the level creates and deletes it.
class AIPlayer {
public:
    // The boss character's winning (true) or losing reaction.
    void PlayReaction(bool /*_won*/) {}
};

} // namespace Kelvane::Fizzgrove
