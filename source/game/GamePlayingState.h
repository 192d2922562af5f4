#pragma once
#include "engine/Core/Vector.h"
#include "source/game/GameState.h"
#include "source/common/PositionTemplate.h"

#include <map>

namespace Kelvane::Fizzgrove {

// Normal play: the one place where the launcher, the physics step, the board,
// the buckets and the actors are updated, in a fixed order, and where play
// hands over to the end check. The check-ended and won states run its Update
// as a sub-step so the board keeps moving while they decide.
class GamePlayingState : public GameState {
public:
    // The launcher locks play lifts: the set-up's and the continue offer's.
    static constexpr uint32_t kReleasedLocks = 256 | 64;
    static constexpr int32_t kBubbleSwitchSound = 289;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 2; }

    // The remote setting that turns the aim highlight on for every shot kind.
    static constexpr const char* kHighlightSetting = "bubble_highlighting";
    bool IsHighlightingEnabled() const { return m_highlighting; }

private:
    // What one aim line's highlight was last traced for.
    struct AimHighlight {
        PositionTemplate<short> touched;
        PositionTemplate<short> landing;
        Engine::Vec2 direction{0.0f, 0.0f};
        bool traced = false;
    };

    void UpdateClocks(Game* _game, uint32_t _dtMs);
    // On a tower floor, every few seconds: the tower's progress time, and once shot at, the
    // floor marked as in progress.
    void StampTowerFloor(Game* _game, uint32_t _dtMs);
    // The boost bar follows the loaded shot, or offers every boost while a shot may be chosen.
    void UpdateBoostButtons(Game* _game);
    // The endless level's opponent takes its turn once the board and the falling bubbles settle.
    void StartEndlessTurnIfDue(Game* _game);
    // Takes the remote setting when it is there; keeps the flag otherwise.
    void ReadHighlightSetting();
    // While the player aims, the board highlights what each aim line's shot would reach.
    void UpdateAimHighlight(Game* _game);
    void ClearAimHighlight(Game* _game, int32_t _line);

    Game* m_clockGame = nullptr;
    int32_t m_lastShownSeconds = 0;
    uint32_t m_clockCheckMs = 0;
    bool m_highlighting = false;
    // By aim line; lives as long as the state.
    std::map<int32_t, AimHighlight> m_aimHighlights;
};

} // namespace Kelvane::Fizzgrove
