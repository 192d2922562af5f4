/*
 * Decides whether the rate prompt is due after a won level. DecideRateApp gathers the remote
 * settings, the player's record, the level reached and the time, and IsRateAppDue weighs them; a
 * yes is written back to the record, from which later calls measure their intervals. The record
 * belongs to the player, and GameEndedState::OnEnter saves the profile afterwards.
 */
#include "source/game/GameEndedState.h"

#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/ConsentRecords.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
// The rate prompt's defaults, each replaced by its key in "rate_app_settings".
constexpr int64_t kRateAppVersionsBetweenShows = 2;
constexpr int64_t kRateAppFirstUnlockLevel = 10;
constexpr int64_t kRateAppLevelsBetweenShows = 20;
constexpr int64_t kRateAppMinSecondsBetweenShows = 86400;
constexpr int64_t kRateAppSecondsBetweenShows = 259200;

// The block's whole number under _key; the default when the key is missing or not a whole number.
int64_t RateAppSetting(const Json::Value& _block, const char* _key, int64_t _default)
{
    // A block that is not an object is read as null, since jsoncpp does not allow looking up a key
    // in a number or a string.
    const Json::Value& value = _block.isObject() ? _block[_key] : Json::Value::nullSingleton();
    if (value.isNull())
        return _default;
    // A real number without a fraction passes too: 20.0 gives 20, while 20.5 or the text "20" is
    // logged and replaced by the default.
    if (value.isInt64())
        return value.asInt64();
    Engine::LogError((std::string("remote settings rate_app_settings: ") + _key + " is not a whole number").c_str());
    return _default;
}
} // namespace

// Can change _record even when the answer is no, because the running version is noted before the
// versions are counted.
bool GameEndedState::IsRateAppDue(const Json::Value& _settings, RateAppData& _record, const Engine::String& _appVersion,
                                  uint32_t _levelReached, uint32_t _now)
{
    // Only an explicit false turns the prompt off; a missing or non-boolean value leaves it on.
    const Json::Value& enabled = _settings.isObject() ? _settings["enabled"] : Json::Value::nullSingleton();
    if (enabled.isBool() && !enabled.asBool())
        return false;
    if (_record.lastRatedOnVersion == _appVersion)
        return false;
    // Applies only after a rating. With the default of 2, one version in the list still blocks the
    // prompt and two let it through to the level checks.
    if (!_record.lastRatedOnVersion.IsEmpty()) {
        _record.AddVersionSeen(_appVersion);
        if (int64_t(_record.versionsSeenSinceRated.size()) <
            RateAppSetting(_settings, "versions_between_shows", kRateAppVersionsBetweenShows))
            return false;
    }
    if (int64_t(_levelReached) < RateAppSetting(_settings, "first_unlock_level", kRateAppFirstUnlockLevel))
        return false;
    // Level 0 stands for no earlier prompt, so the intervals below are skipped.
    if (_record.lastShownAtLevel == 0)
        return true;
    // A clock set back or a level count gone down counts as nothing gained.
    const int64_t levels = std::max<int64_t>(int64_t(_levelReached) - int64_t(_record.lastShownAtLevel), 0);
    // Widened before subtracting: a time of 100 against a stamp of 160 gives -60 and then 0, where
    // unsigned arithmetic would wrap to a huge gap.
    const int64_t seconds = std::max<int64_t>(int64_t(_now) - int64_t(_record.lastShownAtTimestamp), 0);
    const bool levelsAndDay =
        levels >= RateAppSetting(_settings, "levels_between_shows", kRateAppLevelsBetweenShows) &&
        seconds >= RateAppSetting(_settings, "min_seconds_between_shows", kRateAppMinSecondsBetweenShows);
    // By default, 20 levels after 90000 seconds is enough, 25 levels after 3600 seconds is not,
    // and 259200 seconds is enough with no level gained.
    return levelsAndDay || seconds >= RateAppSetting(_settings, "seconds_between_shows", kRateAppSecondsBetweenShows);
}

bool GameEndedState::DecideRateApp()
{
    const Json::Value& block = RemoteSettingAt({"rate_app_settings"});
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const uint32_t levelReached = player.GetWorldProgress().GetLevelReached(kMainMapId);
    const uint32_t now = Engine::Time::Now();
    RateAppData& record = player.GetRateAppData();
    if (!IsRateAppDue(block, record, GameHelper::GetAppVersionText().c_str(), levelReached, now))
        return false;
    // Recorded when the prompt is decided on, before a screen opens, so the intervals run from
    // this moment.
    record.RecordShown(now, levelReached);
    return true;
}

} // namespace Kelvane::Fizzgrove
