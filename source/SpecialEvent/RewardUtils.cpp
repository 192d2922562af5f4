#include "source/SpecialEvent/RewardUtils.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/common/GameProgressHelper.h"

#include <json/value.h>

#include <string>
#include <string_view>
#include <utility>

namespace Kelvane::Fizzgrove::RewardUtils {

namespace {
struct RewardIcon {
    std::string_view type;
    uint32_t iconId;
};
constexpr RewardIcon kRewardIcons[] = {
    {"superFireball", 0x246C34B0}, {"superRainbow", 0x2BE27012},    {"fireball", 0x2A5BA01C},
    {"colourCrush", 0x9BB1E2FF},   {"eagleEye", 0xF0E56036},        {"rainbowBubble", 0x8811099C},
    {"gold", 0x10355F06},          {"coins", 0x10355F06},           {"infiniteLevelTicket", 0x6E449D20},
    {"guestBirdTicket", 0x92CE01F6}, {"Double_Points", 0x70B9CEBC}, {"Level_Lifetime_Double_Points", 0x70B9CEBC},
    {"Triple_Swap", 0x0EC7FF49},   {"unlimitedLives", 0xA5EAFF9E},  {"Extra_Life", 0x35DED950},
    {"birdBoost", 0xE1E68E55},     {"gem", 0xE1E68E55},
};
constexpr uint32_t kUnknownRewardIcon = 0x8811099C;

// How a screen writes each amount: as a count or as whole hours.
struct RewardShown {
    std::string_view type;
    bool hours;
    uint32_t iconId;
};
constexpr RewardShown kRewardsShown[] = {
    {"superFireball", false, 0x246C34B0},
    {"superRainbow", false, 0x2BE27012},
    {"fireball", false, 0x2A5BA01C},
    {"colourCrush", false, 0x9BB1E2FF},
    {"eagleEye", false, 0xF0E56036},
    {"rainbowBubble", false, 0x8811099C},
    {"gold", false, 0x10355F06},
    {"coins", false, 0x10355F06},
    {"infiniteLevelTicket", false, 0xB63C836E},
    {"guestBirdTicket", false, 0xBF302695},
    {"Double_Points", true, 0x70B9CEBC},
    {"Level_Lifetime_Double_Points", true, 0x70B9CEBC},
    {"Triple_Swap", true, 0x0EC7FF49},
    {"unlimitedLives", true, 0xA5EAFF9E},
    {"Extra_Life", false, 0x35DED950},
    {"birdBoost", false, 0xBF99971A},
    {"gem", false, 0xBF99971A},
};
constexpr uint32_t kSecondsPerHour = 3600;

std::string_view RewardTypeView(const Engine::String& _text)
{
    return std::string_view(_text.GetData(), _text.NumBytes());
}
} // namespace

ICollectionRewardTier* CreateRewardTier(const Engine::String& _rewardType)
{
    const std::string_view type = RewardTypeView(_rewardType);
    if (type == "coins" || type == "gold")
        return new CurrencyRewardTier();
    if (type == "unlimitedLives" || type.empty())
        return new UnlimitedLivesRewardTier();
    if (type == "infiniteLevelTicket")
        return new InfiniteLevelTicketRewardTier();
    if (type == "guestBirdTicket")
        return new GuestBirdTicketRewardTier();
    if (type == "Triple_Swap" || type == "Double_Points")
        return new LocalEventRewardTier();
    if (type == "Extra_Life")
        return new ExtraLifeRewardTier();
    if (type == "Level_Lifetime_Double_Points")
        return new DoublePointsLevelLifetimeEventRewardTier();
    if (type == "gem")
        return new GemRewardTier();
    return new PowerupItemRewardTier();
}

std::vector<std::unique_ptr<ICollectionRewardTier>> ReadRewardTiers(const Json::Value& _tiers)
{
    std::vector<std::unique_ptr<ICollectionRewardTier>> tiers;
    if (!_tiers.isArray())
        return tiers;
    for (const Json::Value& element : _tiers) {
        if (!element.isObject()) {
            Engine::LogError("reward tiers: a tier that is not an object is left out");
            continue;
        }
        const Json::Value& id = element["rewardID"];
        std::unique_ptr<ICollectionRewardTier> tier(CreateRewardTier(id.isString() ? id.asCString() : ""));
        tier->ReadSettings(element);
        tiers.push_back(std::move(tier));
    }
    return tiers;
}

RewardUIData GetRewardUIData(const Engine::String& _rewardType, uint32_t _amount)
{
    RewardUIData data;
    data.m_rewardId = _rewardType;
    const std::string_view type = RewardTypeView(_rewardType);
    for (const RewardShown& shown : kRewardsShown) {
        if (shown.type != type)
            continue;
        data.m_iconId = shown.iconId;
        data.m_text = shown.hours ? Engine::Localization::GetText(
                                        "+%sH", std::to_string(_amount / kSecondsPerHour).c_str())
                                  : Engine::String(("x" + std::to_string(_amount)).c_str());
        return data;
    }
    Engine::LogError("RewardUtils::GetRewardUIData - Unknown reward");
    return data;
}

uint32_t GetRewardIconId(const Engine::String& _rewardType)
{
    const std::string_view type = RewardTypeView(_rewardType);
    for (const RewardIcon& icon : kRewardIcons)
        if (icon.type == type)
            return icon.iconId;
    return kUnknownRewardIcon;
}

int32_t GetPowerUpId(const Engine::String& _rewardType)
{
    const std::string_view type = RewardTypeView(_rewardType);
    if (type == "fireball" || type == "superFireball")
        return GameProgressHelper::ePowerUp_Fireball;
    if (type == "colourCrush")
        return GameProgressHelper::ePowerUp_ColourCrush;
    if (type == "eagleEye")
        return GameProgressHelper::ePowerUp_EagleEye;
    if (type == "birdBoost")
        return GameProgressHelper::ePowerUp_BirdBoost;
    return GameProgressHelper::ePowerUp_RainbowBubble;
}

} // namespace Kelvane::Fizzgrove::RewardUtils
