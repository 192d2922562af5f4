#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// One reward an event can hand out: a reward type text ("gold", "Double_Points"),
// an amount, the requirement at which it is reached and a weight for random choice.
// Each reward type has its class, made by RewardUtils::CreateRewardTier; Grant gives
// the reward to the local player. Owned by whoever made it.
class ICollectionRewardTier {
public:
    virtual ~ICollectionRewardTier() = default;

    // Gives the reward; _source names where it came from. False when it cannot be given now.
    virtual bool Grant(const Engine::String& _source) = 0;
    virtual uint32_t GetIconId() const = 0;
    virtual Engine::String GetTypeName() const = 0;
    virtual void OnRewardChanged() {}
    // "requirement", "rewardID" (else "Type"), "rewardAmount" (else "value") and "weight";
    // an empty id becomes "unlimitedLives". Values of the wrong kind read as missing.
    virtual void ReadSettings(const Json::Value& _tier);
    virtual uint32_t GetAmount() const { return m_amount; }

    uint32_t GetRequirement() const { return m_requirement; }
    const Engine::String& GetRewardId() const { return m_rewardId; }
    int32_t GetWeight() const { return m_weight; }
    void Set(const Engine::String& _rewardId, uint32_t _amount, uint32_t _requirement);

protected:
    uint32_t m_requirement = 0;
    Engine::String m_rewardId;
    uint32_t m_amount = 0;
    int32_t m_weight = 0;
};

// "coins", "gold": gold for the player.
class CurrencyRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override { return 0x10355F06; }
    Engine::String GetTypeName() const override { return "Gold"; }
};

// "gem": reported as given; nothing is added.
class GemRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String&) override { return true; }
    uint32_t GetIconId() const override { return 0x10355F06; }
    Engine::String GetTypeName() const override { return "Gem"; }
};

// "Extra_Life": lives for the player's store.
class ExtraLifeRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override { return 0x35DED950; }
    Engine::String GetTypeName() const override { return Engine::String(); }
};

// "Double_Points", "Triple_Swap": the local event of that name for amount seconds, or longer.
class LocalEventRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override;
    Engine::String GetTypeName() const override { return Engine::String(); }
};

// "guestBirdTicket": guest-bird tickets.
class GuestBirdTicketRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override { return 0xBF302695; }
    Engine::String GetTypeName() const override { return Engine::String(); }
};

// "unlimitedLives" and the empty id: amount seconds more of unlimited lives.
class UnlimitedLivesRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override { return 0x7CD56A1F; }
    Engine::String GetTypeName() const override { return "Unlimited Lives!"; }
};

// "infiniteLevelTicket": endless-level tickets.
class InfiniteLevelTicketRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override { return 0xB63C836E; }
    Engine::String GetTypeName() const override { return Engine::String(); }
};

// Every other id: a power-up (RewardUtils::GetPowerUpId), its amount held to the
// remote cap "maximumRewardedPowerups" when read from settings.
class PowerupItemRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override;
    Engine::String GetTypeName() const override;
    void OnRewardChanged() override;
    void ReadSettings(const Json::Value& _tier) override;
    uint32_t GetAmount() const override;
    int32_t GetPowerUpId() const { return m_powerUpId; }

    // The cap from the settings root's "maximumRewardedPowerups", when it is a number.
    static void ReadMaximumRewardedPowerups(const Json::Value& _settings);

private:
    int32_t m_powerUpId = 0;
};

// A reward that lasts one level ("Level_Lifetime_Double_Points"): granted only while a
// level is being set up (its game in the initialisation state), to that level.
class LevelLifetimeEventRewardTier : public ICollectionRewardTier {
public:
    bool Grant(const Engine::String& _source) override;
    uint32_t GetIconId() const override;
    Engine::String GetTypeName() const override { return Engine::String(); }
    // Called just before the reward joins the level.
    virtual void OnGranted() {}
};

// Double points for one level; its art pack is loaded as it is granted.
class DoublePointsLevelLifetimeEventRewardTier : public LevelLifetimeEventRewardTier {
public:
    void OnGranted() override;
};

} // namespace Kelvane::Fizzgrove
