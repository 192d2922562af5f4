/*
 * Matches a reward type text, exactly and by case, to a newly allocated tier object, an icon
 * number and a power-up number. The three lookups are separate and each has its own fallback, so
 * an unknown text still gets an answer from each: a power-up tier with the rainbow bubble's icon
 * and power-up number. A new type has to be added to each lookup that should tell it apart.
 */
#include "source/SpecialEvent/RewardUtils.h"

#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/common/GameProgressHelper.h"

#include <string>
#include <string_view>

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
// The same number as the "rainbowBubble" row above, so the two have to change together.
constexpr uint32_t kUnknownRewardIcon = 0x8811099C;

// The view borrows the bytes of _text and must not outlive it.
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
    // The empty text is caught here, before the power-up fallback. GetRewardIconId has no row for
    // it and gives it the unknown icon.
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
    // "fireball", "eagleEye" and the other boost texts have no test above and reach this line
    // together with unknown ones.
    return new PowerupItemRewardTier();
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
    // The super variant shares the plain one's number; "superRainbow" gets the rainbow bubble's
    // through the fallback.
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

void GetRewardUIData(const Engine::String& _rewardType, int32_t _value, uint32_t& _iconId, Engine::String& _text)
{
    _iconId = GetRewardIconId(_rewardType);
    // An amount of 30 becomes "x30".
    _text = Engine::String(("x" + std::to_string(_value)).c_str());
}

} // namespace Kelvane::Fizzgrove::RewardUtils
