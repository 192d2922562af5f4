#pragma once
#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

class GameState;
class IGameControlCB;

// The level's states by id (-1 and 0 to 10; there is no 1), one object each,
// owned by the table and reused every time its id is entered.
class GameStateTable {
public:
    // Creates the eleven states in id order; the check-continue state gets the control interface.
    explicit GameStateTable(IGameControlCB* _gameControl);
    // Deletes every state in ascending id order.
    ~GameStateTable();
    GameStateTable(const GameStateTable&) = delete;
    GameStateTable& operator=(const GameStateTable&) = delete;

    // The state held under the id, or null (with a logged error) for an id
    // the table does not hold: the machine cannot enter a missing state.
    GameState* Get(int32_t _id) const;

private:
    void Insert(GameState* _state);

    std::map<int32_t, GameState*> m_states;
};

} // namespace Kelvane::Fizzgrove
