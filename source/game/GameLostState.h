#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

// The level is lost: play freezes while the characters react, then the level ends.
// On the wanted-pig event's level the escape is recorded first. The characters'
// finished signal moves it on at the next frame; when that signal does not come within
// kMaxWaitMs of level time, the missing report is logged and the level ends all the same.
class GameLostState : public GameState {
public:
    static constexpr uint32_t kLauncherLock = 4096;
    static constexpr uint32_t kMaxWaitMs = 10000;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 8; }

private:
    void RecordWantedPigEscape(Game* _game);
    void StartWaiting(Game* _game);
    void StopWaiting(Game* _game);
    void OnCharactersFinished(int32_t);

    bool m_waiting = false;
    bool m_charactersFinished = false;
    uint32_t m_waitedMs = 0;
};

} // namespace Kelvane::Fizzgrove
