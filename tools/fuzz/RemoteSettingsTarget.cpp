#include "engine/IO/FileUtils.h"
#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardRandomiser.h"
#include "source/TQNUsers/Powerups.h"
#include "source/state/AppToggles.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Tools {

int FuzzRemoteSettings(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    Json::Value root;
    std::string error;
    if (!Engine::FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, false, root, error) ||
        !root.isObject())
        return 0;
    ReadAppToggles(root["toggles"]);
    Powerups::ReadMaximumAllowedPowerupSettings(root);
    PowerupItemRewardTier::ReadMaximumRewardedPowerups(root);
    // The reward lists, and a choice that must answer a registered id or none.
    IncentivisedRewardsEngine engine;
    for (const auto& [name, id] : {std::pair{"fireball", 6u}, std::pair{"eagleEye", 8u}, std::pair{"birdBoost", 11u}})
        engine.RegisterReward(name, id);
    engine.ReadSettings(root);
    const uint32_t chosen = engine.ChooseReward();
    if (chosen != IncentivisedRewardsEngine::kNoReward && chosen != 6 && chosen != 8 && chosen != 11)
        FuzzFinding();
    // The win-streak rewards as the manager reads them, drawn at both ends of each slot's range.
    const Json::Value& streak = root["localWinStreakEvent"];
    if (!streak.isObject() || !streak["rewardData"].isObject())
        return 0;
    const RewardRandomiser<ICollectionRewardTier> rewards(streak["rewardData"]["randomRewards"]);
    for (const bool highest : {false, true}) {
        std::vector<int32_t> chosen;
        rewards.Randomise(chosen, [highest](int32_t _sum) { return highest ? _sum : 0; });
        for (const int32_t item : chosen)
            if (rewards.GetItem(size_t(item)) == nullptr)
                FuzzFinding();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> RemoteSettingsSeeds()
{
    const std::string settings = R"({"toggles":{"spinePeeplet":true,"show_spine_birds":false,"brindle":true},
  "maximumAllowedPowerupSettings":{"threshold":5,"resetValue":2,"category":"boosts"},"maximumRewardedPowerups":4,
  "rewards":[{"name":"fireball","weight":2},{"name":"eagleEye","weight":0},{"name":"superFireball","weight":3}],
  "priorityRewards":[[{"name":"eagleEye"}],7,[]],
  "localWinStreakEvent":{"rewardData":{"randomRewards":{"requirements":[1,3,5],"rewardTiers":[
    {"rewardID":"gold","rewardAmount":10,"weights":[5,1,0]},{"rewardID":"gem","weights":[1,5,2]},
    {"rewardID":"fireball","weights":[0,2,7]}]}}}})";
    return {std::vector<uint8_t>(settings.begin(), settings.end())};
}

} // namespace Kelvane::Tools
