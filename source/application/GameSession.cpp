/*
 * Reads the return bonus settings from JSON and keeps the run's two session flags. Reading is
 * lenient: a member of the wrong type leaves its default, and an incomplete bonus entry is
 * dropped. GrantReturnBonus checks nothing itself, so ShouldGrantReturnBonus has to be asked
 * first.
 */
#include "source/application/GameSession.h"

namespace Kelvane::Fizzgrove {

namespace {

// A member that is not an integer counts as missing.
int32_t MemberOr(const Json::Value& _entry, const char* _name, int32_t _missing)
{
    const Json::Value& value = _entry[_name];
    return value.isInt() ? value.asInt() : _missing;
}

} // namespace

ReturnBonusSettings ReturnBonusSettings::Read(const Json::Value& _block)
{
    ReturnBonusSettings settings;
    if (!_block.isObject())
        return settings;
    const Json::Value& load = _block["loadFurthestLevel"];
    if (load.isBool())
        settings.loadFurthestLevel = load.asBool();
    const Json::Value& time = _block["timeTillBonus"];
    if (time.isInt64())
        settings.timeTillBonus = time.asInt64();
    const Json::Value& entries = _block["levelBonuses"];
    if (!entries.isArray())
        return settings;
    for (const Json::Value& entry : entries) {
        if (!entry.isObject())
            continue;
        // An entry with levels 2, bubbles 5 and no time gets -1 for the time and fails the test
        // below, while 0 passes.
        const TQNPlayer::LevelBonus bonus{MemberOr(entry, "furthestLevelPlus", -1), MemberOr(entry, "bubbleBonus", -1),
                                          MemberOr(entry, "timeBonus", -1)};
        if (bonus.level >= 0 && bonus.bubbles >= 0 && bonus.time >= 0)
            settings.bonuses.push_back(bonus);
    }
    return settings;
}

bool GameSession::Start()
{
    if (m_started)
        return false;
    m_started = true;
    return true;
}

bool GameSession::End()
{
    const bool wasStarted = m_started;
    // The bonus flag stays set, so a session started again in the same run gets no second chance.
    m_started = false;
    return wasStarted;
}

bool GameSession::ShouldGrantReturnBonus(const ReturnBonusSettings& _settings, int64_t _absence, int32_t _sessionCount)
{
    const bool checkedBefore = m_returnBonusChecked;
    // Set before the tests, so a refused first entry uses up the chance too.
    m_returnBonusChecked = true;
    if (!_settings.loadFurthestLevel || checkedBefore || _absence > kLongestAbsence)
        return false;
    // An absence equal to the limit is enough: by default 1209600 passes and 1209599 does not.
    return _sessionCount != 0 && _absence >= _settings.timeTillBonus;
}

std::vector<TQNPlayer::LevelBonus> GameSession::GrantReturnBonus(TQNPlayer& _player, int32_t _furthestLevel,
                                                                 const ReturnBonusSettings& _settings)
{
    _player.ClearLevelBonuses();
    std::vector<TQNPlayer::LevelBonus> granted;
    for (const TQNPlayer::LevelBonus& relative : _settings.bonuses) {
        // With furthest level 40, an entry of 2 lands on level 42.
        const TQNPlayer::LevelBonus bonus{_furthestLevel + relative.level, relative.bubbles, relative.time};
        _player.SetLevelBonus(bonus);
        granted.push_back(bonus);
    }
    return granted;
}

} // namespace Kelvane::Fizzgrove
