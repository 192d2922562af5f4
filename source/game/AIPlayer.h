#pragma once

namespace Kelvane::Fizzgrove {

class BubbleLogic;

// The boss AI player of boss levels. Least form: the level creates and deletes it.
class AIPlayer {
public:
    // The boss's bubbles take the board's colours.
    void RemapColours(BubbleLogic& /*_logic*/) {}
    // The boss character's winning (true) or losing reaction.
    void PlayReaction(bool /*_won*/) {}

    // Set when the level is lost: no further boss turn starts.
    bool m_stopped = false;
};

} // namespace Kelvane::Fizzgrove
