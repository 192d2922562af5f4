#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class Game;

// One level state. A state object lives as long as the state table and is
// reused each time its id is entered, so OnEnter resets whatever it keeps
// between frames. States hold no pointer to the Game: every call passes it.
class GameState {
public:
    virtual ~GameState() = default;
    // The state becomes current (or the override).
    virtual void OnEnter(Game* _game) = 0;
    // One frame; dt in milliseconds.
    virtual void Update(Game* _game, uint32_t _dtMs) = 0;
    // The state stops being current (or the override).
    virtual void OnExit(Game* _game) = 0;
    // The id the state table holds it under.
    virtual int32_t GetId() const = 0;
};

} // namespace Kelvane::Fizzgrove
