// The configuration document a plain run's backend serves replaces the game's own settings
// whole: it must carry everything the game ships with, or online the map's gates, the level
// releases, the local events, the happy hour and the daily challenges go missing.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/SpecialEvent/HappyHourManager.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelReleaseManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// The settings online play deliberately sets apart from the shipped ones, each a path of keys:
// our own adverts, which only the backend serves, the local guest-bird event, and the daily
// bonus, whose map button is off by default.
const std::set<std::string> kOnlineOnly = {
    "adSettings.adsOff",          "adSettings.interstitialAdEnabled", "adSettings.interstitialAdLevel",
    "adSettings.freeLivesAds_On", "toggles.localGuestBirds",          "toggles.daily_bonus",
};

Json::Value ReadJson(const std::string& _path)
{
    std::ifstream file(_path);
    Json::Value document;
    EXPECT_TRUE(Json::Reader().parse(file, document)) << _path;
    return document;
}

std::string Compact(const Json::Value& _value)
{
    std::string text = Json::FastWriter().write(_value);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Every value of _shipped that _served does not hold as it stands, by its path.
void CollectMissing(const Json::Value& _shipped, const Json::Value& _served, const std::string& _path,
                    std::string& _missing)
{
    if (!_shipped.isObject() || _shipped.empty()) {
        if (_served != _shipped && kOnlineOnly.count(_path) == 0)
            _missing += "\n  " + _path + ": shipped " + Compact(_shipped) + ", served " + Compact(_served);
        return;
    }
    for (const std::string& key : _shipped.getMemberNames())
        CollectMissing(_shipped[key], _served.isObject() ? _served[key] : Json::Value::nullSingleton(),
                       _path.empty() ? key : _path + "." + key, _missing);
}

TEST(ServedConfiguration, CarriesEverySettingTheGameShipsWith)
{
    const Json::Value shipped = ReadJson(KELVANE_BUNDLE "remoteSettings.default");
    const Json::Value served = ReadJson(KELVANE_BACKEND_DIR "configuration.json");
    ASSERT_TRUE(shipped.isObject() && served.isObject());
    std::string missing;
    CollectMissing(shipped, served, "", missing);
    EXPECT_EQ(missing, "") << "backend/configuration.json differs from the shipped settings";
}

class ShippedConfigurationOnlineTest : public Testing::OnlineApplicationTest {};

TEST_F(ShippedConfigurationOnlineTest, BringsTheOfflineGamesMapEventsAndDailyChallenges)
{
    Json::Value served = ReadJson(KELVANE_BACKEND_DIR "configuration.json");
    // The privacy screens would stand before the title.
    served["toggles"]["GDPR"] = false;
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", Json::FastWriter().write(served),
                                        "application/json"));
    Start();
    const auto* remote = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    ASSERT_NE(remote, nullptr);
    // Only the served document has the guest birds' periods: then it is the one in use.
    ASSERT_TRUE(Frames([&] { return remote->GetSettings().isMember("localGuestBirdEvents"); }))
        << "the served document never came";
    ASSERT_TRUE(EnterGameFromTitle());
    const Json::Value shipped = ReadJson(KELVANE_BUNDLE "remoteSettings.default");

    const Json::Value& gate = shipped["maps"]["map_base"]["area"]["3"];
    const MapDescriptionArea* area = ProgressLogic::GetInstance().GetWorldDataModel().GetArea(kMainMapId, 3);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetRequirement().GetStars(), gate["stars"].asUInt());
    EXPECT_EQ(area->GetRequirement().GetGold(), gate["gold"].asUInt());

    ASSERT_TRUE(shipped["level_release_data"].isArray() && shipped["level_release_data"].empty());
    EXPECT_EQ(LevelReleaseManager::GetInstance()->GetMaxLevel(), -1) << "every level released";
    EXPECT_EQ(LevelReleaseManager::GetInstance()->ShowHardLevels(), shipped["show_hard_levels"].asBool());

    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    for (const Json::Value& event : shipped["local_events"])
        EXPECT_NE(local->GetEventProperties(event["event_type"].asCString()), nullptr) << event["event_type"];
    HappyHourManager* happyHour = HappyHourManager::Find();
    ASSERT_NE(happyHour, nullptr);
    EXPECT_EQ(happyHour->GetSessionTrigger(), shipped["HappyHourSettings"]["SessionTrigger"].asInt());
    EXPECT_EQ(happyHour->GetRewardCount(), shipped["HappyHourSettings"]["Rewards"].size());

    DailyChallengesSettings* challenges = DailyChallengesSettings::Find();
    ASSERT_NE(challenges, nullptr);
    EXPECT_EQ(challenges->GetDailySkipGoldPrice(), shipped["daily_challenges"]["daily_skips_gold_price"].asUInt());
    EXPECT_EQ(challenges->GetDailySkipsAllowed(), shipped["daily_challenges"]["daily_skips_allowed"].asUInt());
}

} // namespace
} // namespace Kelvane::Fizzgrove
