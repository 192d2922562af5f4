#pragma once
#include "engine/Core/String.h"
#include "source/game/GameState.h"

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class RateAppData;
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

    // Whether the rate prompt is due after a won level, by the remote block
    // "rate_app_settings" (_settings, null for none) and the player's record: never when
    // disabled, for a rated version, below the first unlock level or, after a rating,
    // before enough versions were seen (the running one is added to the record); always
    // the first time; then after enough levels and a day, or after three days.
    static bool IsRateAppDue(const Json::Value& _settings, RateAppData& _record, const Engine::String& _appVersion,
                             uint32_t _levelReached, uint32_t _now);
    // A won level's part in the profile and the running events as far as the win decides
    // it: the wanted pig caught, a map level's count for its bird and the day, a level
    // blast's or a tower floor's result so far, the collection's items and the guest-bird
    // challenge's tokens so far, the streak lengthened and its window moved on. Called once,
    // as the win is decided, so the save made then holds it. A lost level breaks the streak
    // at the level's end, once its lose screen has it at stake.
    static void RecordDecidedWin(Game* _game, TQNPlayer& _player);

    // An endless run's pigs go into the day's and the week's counts, its segments into the
    // statistics, its week's count to the leaderboard, and the day's tiers reached to the
    // pending rewards. Called as the run's end is decided and again at the level's end,
    // which adds only pigs popped since.
    static void RecordEndlessRun(Game* _game, TQNPlayer& _player);

private:
    // A won guest-bird challenge: its stars as tokens and its feather towards the bonus,
    // beyond what the level already added, and the rewards they newly reach.
    static void RecordGuestBirdChallenge(Game* _game, TQNPlayer& _player);
    // A won level's part in the running events at its end: the collection's items the
    // celebration added, and a level blast's or a tower floor's best result.
    static void RecordWonEventResults(Game* _game, TQNPlayer& _player);
    // A level blast's best stars and score, or a tower floor's, with the floor above opened;
    // recording the same result again changes nothing.
    static void RecordBestEventResult(Game* _game, TQNPlayer& _player);
    // False, with nothing shown, while the router may not show a screen.
    bool ShowSummary(Game* _game);
    // The rate prompt's rule for the profile now; when due, the showing is recorded.
    static bool DecideRateApp();

    bool m_won = false;
    bool m_summaryPending = false;
    // The won summary asks for a rating (the store's prompt, or the rate screen before it).
    bool m_rateAppDue = false;
    bool m_endlessLevel = false;
};

} // namespace Kelvane::Fizzgrove
