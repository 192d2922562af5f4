/*
 * Decides whether rewarded adverts can be offered, from the "adSettings" remote section and, for
 * the free-lives video, also the connection, the advert manager and the running events. The
 * section is read on each call, so a changed setting takes effect at once. With nothing set, the
 * defaults leave the free-lives offer on and incentivised adverts off. GetFreeLivesAdState returns
 * at the first condition that rules the offer out, so the order of its tests decides which state
 * is reported when several apply.
 */
#include "source/Questbook/GameSettings.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/SpecialEvent/EventService.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/state/ConnectionManager.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove::GameSettings {

namespace {

// More lives than this is a full stock.
constexpr int32_t kFullLives = 4;
constexpr const char* kUnlimitedLivesEvent = "Unlimited_Lives_Mini";
constexpr uint32_t kDefaultLivesToGift = 5;

bool ReadBoolean(const Json::Value& _settings, const char* _key, bool _default)
{
    const Json::Value& value = _settings.isObject() ? _settings[_key] : Json::Value::nullSingleton();
    // Only a real JSON boolean counts; the number 1 or the text "true" gives the default.
    return value.isBool() ? value.asBool() : _default;
}

// Any numeric value (booleans too) converts; out-of-range numbers take the default.
uint32_t ReadNumber(const Json::Value& _settings, const char* _key, uint32_t _default)
{
    const Json::Value& value = _settings.isObject() ? _settings[_key] : Json::Value::nullSingleton();
    return (value.isNumeric() || value.isBool()) && value.isConvertibleTo(Json::uintValue) ? value.asUInt() : _default;
}

} // namespace

bool IsIncentivisedAdAvailable(uint32_t _levelReached)
{
    const Json::Value& settings = RemoteSettingAt({"adSettings"});
    if (!settings.isObject())
        return false;
    const Json::Value& level = settings["incentivisedAdLevel"];
    // The level has no default, so without a signed integer here the adverts are unavailable.
    // Comparing in 64 bits lets a setting of -1 admit every level; as an unsigned 32-bit number it
    // would be 4294967295.
    if (level.type() != Json::intValue || int64_t(_levelReached) < level.asInt64())
        return false;
    return ReadBoolean(settings, "incentivisedAdsOn", false);
}

uint32_t GetFreeLivesToGift()
{
    return ReadNumber(RemoteSettingAt({"adSettings"}), "freeLivesAds_NumToGift", kDefaultLivesToGift);
}

int32_t GetFreeLivesAdState(uint32_t _levelReached, uint32_t _videosWatchedToday, int32_t _lives, bool _unlimited)
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    if (!connectivity || !connectivity->IsConnected() || !ConnectionManager::GetInstance().HasAccessToken())
        return kFreeLivesOff;
    const Json::Value& settings = RemoteSettingAt({"adSettings"});
    if (!ReadBoolean(settings, "freeLivesAds_On", true))
        return kFreeLivesOff;
    if (_levelReached < ReadNumber(settings, "freeLivesAds_LevelUnlock", 0))
        return kFreeLivesLevelLocked;
    const Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    // Comes before the daily count and the lives, so a player at the daily limit with no video
    // ready gets kFreeLivesNoVideo.
    if (!adverts || !adverts->IsPlacementReady(AdHelper::eExtraLivesVideo))
        return kFreeLivesNoVideo;
    // With the default of 1, a count of 0 passes and a count of 1 is used up.
    if (_videosWatchedToday >= ReadNumber(settings, "freeLivesAds_WatchesADay", 1))
        return kFreeLivesUsedUp;
    // Four lives still pass; five are full.
    if (_lives > kFullLives || _unlimited)
        return kFreeLivesFull;
    const EventService* events = EventService::Find();
    if (events && events->IsEventRunning(kUnlimitedLivesEvent))
        return kFreeLivesEventRunning;
    return kFreeLivesOffered;
}

} // namespace Kelvane::Fizzgrove::GameSettings
