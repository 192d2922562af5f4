#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;

// What a screen shows of one reward: its type, the amount text under its icon, the icon.
struct RewardUIData {
    Engine::String m_rewardId;
    Engine::String m_text;
    uint32_t m_iconId = 0;
};

// Reward type texts to their tier classes, icons and power-up numbers.
namespace RewardUtils {

// A new tier of the class for the type ("gold" a currency tier, the empty text unlimited
// lives, any unknown text a power-up); the caller owns it.
ICollectionRewardTier* CreateRewardTier(const Engine::String& _rewardType);
// One tier per element of _tiers, made by the element's "rewardID" text (a missing or
// non-text id makes an unlimited-lives tier) and read from the element; an element that is
// not an object is logged and left out. Anything but an array gives none.
std::vector<std::unique_ptr<ICollectionRewardTier>> ReadRewardTiers(const Json::Value& _tiers);
// The amount text and icon a screen shows: "x<amount>" for counts, the localised "+%sH"
// with whole hours for timed rewards. An unknown type is logged and shows nothing (empty
// text, icon 0).
RewardUIData GetRewardUIData(const Engine::String& _rewardType, uint32_t _amount);
// The icon texture of the reward type; that of a rainbow bubble for an unknown type.
uint32_t GetRewardIconId(const Engine::String& _rewardType);
// The power-up number of the type; 7 (rainbow bubble) for an unknown one.
int32_t GetPowerUpId(const Engine::String& _rewardType);

} // namespace RewardUtils
} // namespace Kelvane::Fizzgrove
