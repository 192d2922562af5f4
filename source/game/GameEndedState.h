#pragma once
#include "source/game/GameState.h"

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The last state of every level: records the result in the profile, the
// statistics and the analytics, and opens the screen that follows the level.
// Nothing of the level runs any more.
class GameEndedState : public GameState {
public:
    static constexpr int32_t kMapMusic = 6;

    void OnEnter(Game* _game) override;
    // Shows the summary that a running screen transition held back.
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 10; }

    // Set by the won state as it hands over.
    void SetWon(bool _won) { m_won = _won; }
    bool IsWon() const { return m_won; }
    // Set by the lost state: the lost level was endless.
    void SetEndlessLevel(bool _endless) { m_endlessLevel = _endless; }
    bool WasEndlessLevel() const { return m_endlessLevel; }

private:
    // An endless run's pigs go into the day's and the week's counts, its segments into the
    // statistics, its week's count to the leaderboard, and the day's tiers reached to the
    // pending rewards.
    static void RecordEndlessRun(Game* _game, TQNPlayer& _player);
    // A won guest-bird challenge: its stars as tokens and its feather towards the bonus.
    static void RecordGuestBirdChallenge(Game* _game, TQNPlayer& _player);
    // A won level's part in the running events: the collection's items, the wanted pig
    // caught, a level blast's stars, a tower floor.
    static void RecordWonEventResults(Game* _game, TQNPlayer& _player);
    // A won streak level lengthens the streak and moves its window on; any lost level breaks it.
    void UpdateWinStreak(Game* _game, TQNPlayer& _player) const;
    // False, with nothing shown, while the router may not show a screen.
    bool ShowSummary(Game* _game);

    bool m_won = false;
    bool m_summaryPending = false;
    bool m_endlessLevel = false;
};

} // namespace Kelvane::Fizzgrove
