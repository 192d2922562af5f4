#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;

// Reward type texts to their tier classes, icons and power-up numbers.
namespace RewardUtils {

// A new tier of the class for the type ("gold" a currency tier, the empty text unlimited
// lives, any unknown text a power-up); the caller owns it.
ICollectionRewardTier* CreateRewardTier(const Engine::String& _rewardType);
// The icon texture of the reward type; that of a rainbow bubble for an unknown type.
uint32_t GetRewardIconId(const Engine::String& _rewardType);
// The power-up number of the type; 7 (rainbow bubble) for an unknown one.
int32_t GetPowerUpId(const Engine::String& _rewardType);
// The icon and the amount text ("x" and the amount) a reward is shown with.
void GetRewardUIData(const Engine::String& _rewardType, int32_t _value, uint32_t& _iconId, Engine::String& _text);

} // namespace RewardUtils
} // namespace Kelvane::Fizzgrove
