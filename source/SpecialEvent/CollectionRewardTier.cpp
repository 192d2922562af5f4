/*
 * Reads event rewards from settings and hands them to the local player or to the level being
 * started. A tier gets its id and amount through ReadSettings or Set, and Grant turns them into a
 * call on the profile, the local event service or the level. Power-up tiers also resolve the id
 * text into a number and share one cap, which must be read before their settings if it is to limit
 * the amount they store. Profile and level are reached through static pointers that are defined
 * here and start null.
 */
#include "source/SpecialEvent/CollectionRewardTier.h"

#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/common/GameProgressHelper.h"

#include <json/json.h>

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

IEventProfileCB* IEventProfileCB::s_profile = nullptr;
IEventLevelCB* IEventLevelCB::s_level = nullptr;

namespace {
// The most power-ups one reward read from the settings gives; none until the settings say.
uint32_t s_maximumRewardedPowerups = 0xFFFFFFFFu;

// There is no null test: s_profile must be set before a tier that uses this is granted.
IEventProfileCB& RewardedPlayer()
{
    return *IEventProfileCB::s_profile;
}

// A granted reward is saved at once, so a crash cannot take it back.
bool Saved()
{
    RewardedPlayer().SavePlayer();
    return true;
}
} // namespace

void ICollectionRewardTier::ReadSettings(const Json::Value& _tier)
{
    if (!_tier.isObject())
        return;
    const Json::Value& requirement = _tier["requirement"];
    // jsoncpp's isUInt refuses negative numbers, so -5 reads as 0 instead of wrapping to a huge
    // requirement.
    m_requirement = requirement.isUInt() ? requirement.asUInt() : 0;
    // The key is chosen by presence, not by content: a "rewardID" that is not a string still hides
    // "Type", and the id then falls back to "unlimitedLives" below.
    const Json::Value& id = _tier[_tier.isMember("rewardID") ? "rewardID" : "Type"];
    m_rewardId = id.isString() ? id.asCString() : "";
    const Json::Value& amount = _tier[_tier.isMember("rewardAmount") ? "rewardAmount" : "value"];
    m_amount = amount.isUInt() ? amount.asUInt() : 0;
    if (m_rewardId.IsEmpty())
        m_rewardId = "unlimitedLives";
    // Unlike the other fields, a missing weight keeps the value the tier already had.
    if (_tier["weight"].isInt())
        m_weight = _tier["weight"].asInt();
}

void ICollectionRewardTier::Set(const Engine::String& _rewardId, uint32_t _amount, uint32_t _requirement)
{
    m_rewardId = _rewardId;
    m_amount = _amount;
    m_requirement = _requirement;
    // Comes last because an override derives its own state from the new m_rewardId.
    OnRewardChanged();
}

bool CurrencyRewardTier::Grant(const Engine::String& _source)
{
    RewardedPlayer().AddTokens(_source, int32_t(GetAmount()));
    return Saved();
}

bool ExtraLifeRewardTier::Grant(const Engine::String&)
{
    RewardedPlayer().AddLives(int32_t(GetAmount()));
    return Saved();
}

bool LocalEventRewardTier::Grant(const Engine::String&)
{
    if (LocalEventService* events = LocalEventService::Find())
        events->StartOrExtendEvent(m_rewardId, int32_t(GetAmount()), 0);
    return true;
}

uint32_t LocalEventRewardTier::GetIconId() const
{
    return RewardUtils::GetRewardIconId(m_rewardId);
}

bool GuestBirdTicketRewardTier::Grant(const Engine::String& _source)
{
    RewardedPlayer().AddGuestBirdTickets(int32_t(GetAmount()), _source);
    return Saved();
}

bool UnlimitedLivesRewardTier::Grant(const Engine::String& _source)
{
    RewardedPlayer().AddUnlimitedLivesTime(_source, GetAmount());
    return Saved();
}

bool InfiniteLevelTicketRewardTier::Grant(const Engine::String& _source)
{
    RewardedPlayer().AddInfiniteLevelTickets(int32_t(GetAmount()), _source);
    return Saved();
}

// Grants the stored amount: a tier read from the settings was capped as it was read, and a
// tier built in code grants what it was built with.
bool PowerupItemRewardTier::Grant(const Engine::String& _source)
{
    RewardedPlayer().AddPowerup(_source, m_powerUpId, m_amount);
    return Saved();
}

uint32_t PowerupItemRewardTier::GetIconId() const
{
    // A power-up outside these cases gets 0xFFFFFFFF here and an empty name from GetTypeName, so a
    // new one needs a case in both switches.
    switch (m_powerUpId) {
    case GameProgressHelper::ePowerUp_ColourCrush: return 0x9BB1E2FF;
    case GameProgressHelper::ePowerUp_Fireball: return 0x2A5BA01C;
    case GameProgressHelper::ePowerUp_RainbowBubble: return 0x8811099C;
    case GameProgressHelper::ePowerUp_EagleEye: return 0xF0E56036;
    case GameProgressHelper::ePowerUp_BirdBoost: return 0xBF99971A;
    default: return 0xFFFFFFFF;
    }
}

Engine::String PowerupItemRewardTier::GetTypeName() const
{
    switch (m_powerUpId) {
    case GameProgressHelper::ePowerUp_ColourCrush: return "Colour Crush";
    case GameProgressHelper::ePowerUp_Fireball: return "Fireball";
    case GameProgressHelper::ePowerUp_RainbowBubble: return "Rainbow Bubble";
    case GameProgressHelper::ePowerUp_EagleEye: return "Eagle Eye";
    case GameProgressHelper::ePowerUp_BirdBoost: return "birdBoost";
    default: return Engine::String();
    }
}

void PowerupItemRewardTier::OnRewardChanged()
{
    m_powerUpId = RewardUtils::GetPowerUpId(m_rewardId);
}

void PowerupItemRewardTier::ReadSettings(const Json::Value& _tier)
{
    ICollectionRewardTier::ReadSettings(_tier);
    // The cap in force at this moment is stored for good: with a cap of 5, an amount of 10 becomes
    // 5, and raising the cap later does not bring the 10 back.
    m_amount = std::min(m_amount, s_maximumRewardedPowerups);
    // The base read stores the id without calling OnRewardChanged, unlike Set, so the number is
    // resolved here; otherwise the tier would keep that of its former id, or 0.
    m_powerUpId = RewardUtils::GetPowerUpId(m_rewardId);
}

uint32_t PowerupItemRewardTier::GetAmount() const
{
    return std::min(m_amount, s_maximumRewardedPowerups);
}

void PowerupItemRewardTier::ReadMaximumRewardedPowerups(const Json::Value& _settings)
{
    const Json::Value& cap = _settings.isObject() ? _settings["maximumRewardedPowerups"] : Json::Value::nullSingleton();
    // A missing or unfit value leaves the former cap in force. Zero is accepted and reduces
    // amounts read afterwards to 0.
    if (cap.isUInt())
        s_maximumRewardedPowerups = cap.asUInt();
}

bool LevelLifetimeEventRewardTier::Grant(const Engine::String&)
{
    IEventLevelCB* level = IEventLevelCB::s_level;
    // Tested before OnGranted, so a refused reward loads no resources; false tells the caller that
    // nothing was given.
    if (level == nullptr || !level->IsLevelStarting())
        return false;
    OnGranted();
    // The length is passed explicitly, so the copy does not depend on finding a terminator.
    level->AddLevelLifetimeEvent(std::string(m_rewardId.GetData(), m_rewardId.NumBytes()));
    return true;
}

uint32_t LevelLifetimeEventRewardTier::GetIconId() const
{
    return RewardUtils::GetRewardIconId(m_rewardId);
}

void DoublePointsLevelLifetimeEventRewardTier::OnGranted()
{
    // Grant has already tested the level, but OnGranted is public and can be called without it.
    if (IEventLevelCB* level = IEventLevelCB::s_level)
        level->LoadResourcePack(LocalEventService::kLevelPack);
}

} // namespace Kelvane::Fizzgrove
