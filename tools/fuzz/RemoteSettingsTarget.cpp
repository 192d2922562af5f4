/*
 * Runs one JSON text through the readers of the remote settings, then questions what they
 * produced. The text is parsed once, and the later steps take their own blocks from the same root,
 * so one input exercises toggles, powerup limits, rewards, events, guest birds, level releases and
 * win-streak tiers in a single call. Broken promises between reader and query are reported through
 * FuzzFinding, while input that cannot be read just ends the call with 0. RemoteSettingsSeeds
 * supplies a text that has a block for each of these steps.
 */
#include "engine/IO/FileUtils.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "engine/Core/SharedPtr.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/TQNUsers/Powerups.h"
#include "source/state/AppToggles.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Tools {

int FuzzRemoteSettings(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    // Kept non-const: looking up a missing name below then adds a null member, so a reader whose
    // block is absent is handed null.
    Json::Value root;
    std::string error;
    // An array or scalar root stops here, because JsonCpp allows lookup by name only on an object
    // or null.
    if (!Engine::FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, false, root, error) ||
        !root.isObject())
        return 0;
    ReadAppToggles(root["toggles"]);
    Powerups::ReadMaximumAllowedPowerupSettings(root);
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(root);
    // The reward lists, and a choice that must answer a registered id or none.
    IncentivisedRewardsEngine engine;
    // These three ids are the complete set the check below accepts, so a reward registered here
    // must be added to that condition too.
    for (const auto& [name, id] : {std::pair{"fireball", 6u}, std::pair{"eagleEye", 8u}, std::pair{"birdBoost", 11u}})
        engine.RegisterReward(name, id);
    engine.ReadSettings(root);
    const uint32_t chosen = engine.ChooseReward();
    if (chosen != IncentivisedRewardsEngine::kNoReward && chosen != 6 && chosen != 8 && chosen != 11)
        FuzzFinding();
    // Every remote event kind read and asked what its screens and states ask; its tiers shown.
    const Json::Value& events = root["special_events"];
    // The array test is part of the loop condition because an object also has a size, yet cannot
    // be indexed by position.
    for (Json::ArrayIndex i = 0; events.isArray() && i < events.size(); ++i) {
        const Json::Value& entry = events[i];
        // The object test must come first, since the name lookup is not allowed on a number or
        // string. The string test then makes asCString valid.
        if (!entry.isObject() || !entry["event_type"].isString())
            continue;
        // Create answers null for a kind it does not make, and such an entry is skipped without
        // ending the loop.
        Engine::SharedPtr<EventProperties> event(EventProperties::Create(entry["event_type"].asCString()));
        if (!event)
            continue;
        // Settings are read before any question is asked, so the answers below come from this
        // entry and not from a newly made event.
        event->ReadSettings(entry);
        event->AddEventDLCPackNames();
        std::vector<int32_t> packs;
        event->GetAssetPackIds(packs);
        (void)event->IsScheduleValid();
        (void)event->GetIconId();
        (void)event->GetSecondIconId();
        for (const auto& tier : RewardUtils::ReadRewardTiers(entry["reward_tiers"]))
            (void)RewardUtils::GetRewardUIData(tier->GetRewardId(), tier->GetAmount());
    }
    // The local guest-bird event's block, and the birds of its periods.
    LocalGuestBirdManager::ReadSettings(root["localGuestBirdEvents"]);
    // The first periods, a later one and the largest uint32_t value. A non-zero bird is a finding
    // when the list of bird orders is empty, as there is nothing it could have been picked from.
    for (const uint32_t period : {0u, 1u, 7u, 0xFFFFFFFFu})
        if (LocalGuestBirdManager::GetBirdOfPeriod(period) != 0
            && LocalGuestBirdManager::GetBirdOrders().empty())
            FuzzFinding();
    // The release schedule, applied before and after all its entries.
    LevelReleaseManager::GetInstance()->ReadSettings(root);
    // Time 0 comes before the seed's release time of 100 and the largest value comes after it, so
    // that entry is met both as pending and as due.
    LevelReleaseManager::GetInstance()->OnServerTime(0);
    LevelReleaseManager::GetInstance()->OnServerTime(0xFFFFFFFFu);
    // The win-streak rewards as the manager reads them, drawn at both ends of each slot's range.
    const Json::Value& streak = root["localWinStreakEvent"];
    // Leaving here loses only the win-streak step, as the other blocks have already been read and
    // checked.
    if (!streak.isObject() || !streak["rewardData"].isObject())
        return 0;
    const RewardRandomiser<ICollectionRewardTier> rewards(streak["rewardData"]["randomRewards"]);
    for (const bool highest : {false, true}) {
        std::vector<int32_t> chosen;
        // The callback stands in for the random source to make the draw repeatable: the first pass
        // answers 0, the second the very _sum it is given.
        rewards.Randomise(chosen, [highest](int32_t _sum) { return highest ? _sum : 0; });
        // These are positions in the reward list, not reward ids. A negative one becomes a huge
        // size_t in the cast, so it is looked up as a position far past the end.
        for (const int32_t item : chosen)
            if (rewards.GetItem(size_t(item)) == nullptr)
                FuzzFinding();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> RemoteSettingsSeeds()
{
    // Well-formed blocks are mixed with odd ones: superFireball is not registered by the target,
    // priorityRewards holds a bare 7 and an empty list, one release entry is null and another has
    // text for its time.
    const std::string settings = R"({"toggles":{"spinePeeplet":true,"show_spine_birds":false,"brindle":true},
  "localGuestBirdEvents":{"refreshPeriodMinutes":1440,"startOffsetMinutes":0,"birdOrders":["Quilla","Tammel"],
    "excludedLevels":[1,2],"ticketData":{"newUserTickets":3,"freePlaysOnRefresh":1}},
  "maximumAllowedPowerupSettings":{"threshold":5,"resetValue":2,"category":"boosts"},"maximumRewardedPowerups":4,
  "rewards":[{"name":"fireball","weight":2},{"name":"eagleEye","weight":0},{"name":"superFireball","weight":3}],
  "priorityRewards":[[{"name":"eagleEye"}],7,[]],
  "localWinStreakEvent":{"rewardData":{"randomRewards":{"requirements":[1,3,5],"rewardTiers":[
    {"rewardID":"gold","rewardAmount":10,"weights":[5,1,0]},{"rewardID":"gem","weights":[1,5,2]},
    {"rewardID":"fireball","weights":[0,2,7]}]}}},
  "level_release_data":[{"release_time":100,"new_max_level":500},null,{"release_time":"x"}],"show_hard_levels":"false",
  "special_events":[{"event_type":"Collection_Mini","event_theme":"halloween","timestamp_start":10,"timestamp_end":20,
    "reward_tiers":[{"rewardID":"Triple_Swap","rewardAmount":7200,"requirement":10},{"Type":"gold","value":5}]},
  {"event_type":"Level_Blast","blast_level":3,"event_theme":"christmas","lose_life":false},
  {"event_type":"Wanted_Pigs","wanted_pigs":{"gangName":"g","pigs":["a","b"],"pigLevelSelection":"last",
    "spawnRules":[{"pigSpawnIndex":1,"firstAppearanceRange":5}]}},
  {"event_type":"Guest_Bird","guestBirdID":9},{"event_type":"Boost_Adverts","boost_advert_reward_name":"eagleEye"},
  {"event_type":"Bonus_Bubbles_Mini","bonus_bubbles":5},{"event_type":"Furywing"}]})";
    return {std::vector<uint8_t>(settings.begin(), settings.end())};
}

} // namespace Kelvane::Tools
