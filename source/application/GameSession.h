#pragma once
#include "source/TQNUsers/TQNPlayer.h"

#include <json/value.h>

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// "player_retention"."return_bonus": a player back after a long absence is taken
// into the furthest level of the first map with bonus bubbles and time on the
// levels ahead.
struct ReturnBonusSettings {
    static constexpr int64_t kDefaultTimeTillBonus = 1209600;

    // False only when the block holds "loadFurthestLevel": false.
    bool loadFurthestLevel = true;
    int64_t timeTillBonus = kDefaultTimeTillBonus;
    // Each level counts from the furthest level reached; entries with a missing or
    // negative member are left out.
    std::vector<TQNPlayer::LevelBonus> bonuses;

    static ReturnBonusSettings Read(const Json::Value& _block);
};

// The game session of this run: started once after sign-in, ended when the player
// goes back to the title screen, and the return bonus considered at most once, on
// the first entry into the game.
class GameSession {
public:
    // Absences longer than ten years are a clock that was never set.
    static constexpr int64_t kLongestAbsence = 315569259;

    // False, changing nothing, when the session runs already.
    bool Start();
    // False when no session runs.
    bool End();
    bool IsStarted() const { return m_started; }

    // Whether this entry into the game runs the return bonus; every later entry of
    // the run answers false.
    bool ShouldGrantReturnBonus(const ReturnBonusSettings& _settings, int64_t _absence, int32_t _sessionCount);
    // Replaces the profile's level bonuses with the settings' ones, counted from the
    // furthest level; returns those stored, in order.
    static std::vector<TQNPlayer::LevelBonus> GrantReturnBonus(TQNPlayer& _player, int32_t _furthestLevel,
                                                               const ReturnBonusSettings& _settings);

private:
    bool m_started = false;
    bool m_returnBonusChecked = false;
};

} // namespace Kelvane::Fizzgrove
