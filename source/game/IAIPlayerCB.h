#pragma once

namespace Kelvane::Fizzgrove {

// What the boss AI player tells the level, in slot order.
class IAIPlayerCB {
public:
    // A boss turn is being prepared; the level takes no action.
    virtual void OnAITurnPending() = 0;
    virtual void OnAITurnFinished() = 0;
    // The boss takes its turn now.
    virtual void StartBossTurn() = 0;

protected:
    ~IAIPlayerCB() = default;
};

} // namespace Kelvane::Fizzgrove
