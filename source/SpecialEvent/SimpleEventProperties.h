#pragma once
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// The remote event kinds that need little beyond the common properties: each names its
// content pack, its two icons and its resource packs; the guest-bird, bonus-bubbles and
// boost-advert kinds read one value of their own. What a running one changes in play is
// up to the code that asks the event service which event runs.
// Each kind's class descriptor names EventProperties as its parent, as the kinds with
// values of their own do.
class SimpleEventProperties : public EventProperties {
public:
    // The kind's fixed art and packs.
    struct Kind {
        const char* packName;
        uint32_t iconId;
        uint32_t secondIconId;
        std::vector<int32_t> resourcePacks;
    };

    void AddEventDLCPackNames() override { m_eventDLCPackNames.push_back(m_kind.packName); }
    uint32_t GetIconId() const override { return m_kind.iconId; }
    uint32_t GetSecondIconId() const override { return m_kind.secondIconId; }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override
    {
        _packs.insert(_packs.end(), m_kind.resourcePacks.begin(), m_kind.resourcePacks.end());
    }

protected:
    explicit SimpleEventProperties(Kind _kind) : m_kind(std::move(_kind)) {}

private:
    Kind m_kind;
};

// "Guest_Bird": a guest bird ("guestBirdID") is offered for the guest challenge; the
// pack and icons are the bird's. A missing or zero id leaves the event unschedulable.
class EventGuestBirdProperties : public EventProperties {
    KELVANE_CLASS(EventGuestBirdProperties, EventProperties)

public:
    void ReadSettings(const Json::Value& _entry) override;
    // The bird's pack; none for a bird without one.
    void AddEventDLCPackNames() override;
    // 0 for a bird without icons.
    uint32_t GetIconId() const override;
    uint32_t GetSecondIconId() const override;
    // The bird's resource pack; none for a bird without one.
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override;
    bool IsScheduleValid() const override { return m_guestBirdId != 0 && EventProperties::IsScheduleValid(); }
    int32_t GetGuestBirdId() const { return m_guestBirdId; }
    // The content pack of guest bird _id; empty for a bird without one.
    static Engine::String GetContentPackName(int32_t _id);
    // The icon of guest bird _id; 0 for a bird without icons.
    static uint32_t GetBirdIconId(int32_t _id);

private:
    int32_t m_guestBirdId = 0;
};

// "Bonus_Bubbles_Mini": accepting the offer at level start adds "bonus_bubbles" shots.
class EventBonusBubblesProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventBonusBubblesProperties, EventProperties)

public:
    EventBonusBubblesProperties();
    void ReadSettings(const Json::Value& _entry) override;
    int32_t GetBonusBubbles() const { return m_bonusBubbles; }

private:
    int32_t m_bonusBubbles = 0;
};

// "Super_Fireball": the super-fireball boost may be used while it runs.
class EventSuperFireballProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventSuperFireballProperties, EventProperties)

public:
    EventSuperFireballProperties();
};

// "Unlimited_Lives_Mini": the map HUD shows its icons and the free-lives offer counts it.
class EventUnlimitedLivesProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventUnlimitedLivesProperties, EventProperties)

public:
    EventUnlimitedLivesProperties();
};

// "Boost_Adverts": the level start offers an advert for the boost named by
// "boost_advert_reward_name"; without that text the event is not schedulable.
class EventBoostAdvertProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventBoostAdvertProperties, EventProperties)

public:
    EventBoostAdvertProperties();
    void ReadSettings(const Json::Value& _entry) override;
    bool IsScheduleValid() const override { return m_hasBoost && EventProperties::IsScheduleValid(); }
    int32_t GetBoostPowerUpId() const { return m_boostPowerUpId; }

private:
    int32_t m_boostPowerUpId = 0;
    bool m_hasBoost = false;
};

// "Super_Rainbow": the super-rainbow boost may be used while it runs.
class EventSuperRainbowProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventSuperRainbowProperties, EventProperties)

public:
    EventSuperRainbowProperties();
};

// "Local_Win_Streak" scheduled remotely.
class RemoteEventWinStreakProperties : public SimpleEventProperties {
    KELVANE_CLASS(RemoteEventWinStreakProperties, EventProperties)

public:
    RemoteEventWinStreakProperties();
};

// "Furywing".
class EventFurywingProperties : public SimpleEventProperties {
    KELVANE_CLASS(EventFurywingProperties, EventProperties)

public:
    EventFurywingProperties();
};

} // namespace Kelvane::Fizzgrove
