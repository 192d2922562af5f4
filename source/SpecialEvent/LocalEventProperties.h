#pragma once
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/LevelEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// The in-level badges of a local event: its icon, the level-start herald's icon and the
// resource pack every level loads while it runs.
struct LocalEventIcons {
    uint32_t iconId = 0;
    uint32_t heraldIconId = 0;
    int32_t levelPackId = 0;
};

// An event the device schedules itself: a default run length and unlock level read from
// its "local_events" element. Its start and end stay unset (the largest times) until the
// local event service starts it; the same object serves every run of its kind.
class LocalEventProperties : public EventProperties {
    KELVANE_CLASS(LocalEventProperties, EventProperties)

public:
    // The unset times: a start just before an end that no clock reaches.
    static constexpr uint32_t kUnsetStart = 4294967294u;
    static constexpr uint32_t kUnsetEnd = 4294967295u;
    // A level no player reaches: the unlock level of a kind whose "levelUnlocked" is not a number.
    static constexpr uint32_t kNeverUnlocked = 4294967295u;

    // The common keys, then the local ones; the times become unset.
    void ReadSettings(const Json::Value& _entry) override;
    // "durationSeconds" and "levelUnlocked"; read again on every settings change.
    virtual void ReadLocalSettings(const Json::Value& _entry);
    // A local event has no content packs.
    void AddEventDLCPackNames() override {}
    uint32_t GetIconId() const override { return m_icons ? m_icons->iconId : 0; }

    uint32_t GetDuration() const { return m_durationSeconds; }
    const LocalEventIcons* GetIcons() const { return m_icons.get(); }
    uint32_t GetHeraldIconId() const { return m_icons ? m_icons->heraldIconId : 0; }
    // Appends the level pack of a kind with badges.
    void AddLevelPackId(std::vector<int32_t>& _packs) const;

protected:
    void SetIcons(const LocalEventIcons& _icons) { m_icons = std::make_unique<LocalEventIcons>(_icons); }

private:
    uint32_t m_durationSeconds = 0;
    std::unique_ptr<LocalEventIcons> m_icons;
};

// "Double_Points" and "Level_Lifetime_Double_Points": scores count twice.
class LocalEventDoubleScoreProperties : public LocalEventProperties {
    KELVANE_CLASS(LocalEventDoubleScoreProperties, LocalEventProperties)

public:
    static constexpr uint32_t kIconId = 1891225276u;
    void ReadSettings(const Json::Value& _entry) override;
};

// "Triple_Swap": three bubbles to swap between.
class LocalEventTripleSwapProperties : public LocalEventProperties {
    KELVANE_CLASS(LocalEventTripleSwapProperties, LocalEventProperties)

public:
    static constexpr uint32_t kIconId = 247988041u;
    void ReadSettings(const Json::Value& _entry) override;
};

// "Local_Happy_Hour": its length and unlock level come from the happy-hour settings, so
// the local keys are ignored; it needs the happy-hour packs.
class LocalHappyHourEventProperties : public LocalEventProperties {
    KELVANE_CLASS(LocalHappyHourEventProperties, LocalEventProperties)

public:
    static constexpr int32_t kResourcePack = 302; // "Event_HappyHour"
    void ReadLocalSettings(const Json::Value& /*_entry*/) override {}
    void AddEventDLCPackNames() override { m_eventDLCPackNames.push_back("dlc_event_happy_hour"); }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override { _packs.push_back(kResourcePack); }
};

// "Local_Guest_Bird": a guest bird the local guest-bird manager picks, playing levels of
// the element's "level_pool" drawn with the platform's generator. It registers before it
// has a bird, but its schedule holds only with one.
class LocalEventGuestBirdProperties : public LocalEventProperties, public LevelEvent {
    KELVANE_CLASS(LocalEventGuestBirdProperties, LocalEventProperties)

public:
    using LocalEventProperties::GetEventType;

    void ReadSettings(const Json::Value& _entry) override;
    // Every guest bird's content pack.
    void AddEventDLCPackNames() override;
    bool IsScheduleValidWithoutDLC() const override
    {
        return m_guestBird != 0 && LocalEventProperties::IsScheduleValidWithoutDLC();
    }
    uint32_t PickPoolIndex(uint32_t _count) override { return PickRandom(_count); }
    // A number below _n from the platform's rand; _n 0 gives rand's own value.
    virtual uint32_t PickRandom(uint32_t _n);

    uint32_t GetGuestBird() const { return m_guestBird; }
    void SetGuestBird(uint32_t _bird) { m_guestBird = _bird; }
    // The period's bird names the event ("Play as the Skeens"), not the settings' event_name.
    Engine::String GetEventName() const override;
    // The map's event button and the event's popup show the period's bird, with the remote
    // guest-bird event's icon of that bird; a bird without one shows the guest birds' icon of
    // the activities tab (without any they showed the layout's coin). Both live in the pack
    // always loaded.
    static constexpr uint32_t kIconId = 0x5A0C0A12u;
    uint32_t GetIconId() const override;
    // The bird's animations and their scale on the win, lose and quit screens; 0 without visuals.
    uint32_t GetWinAnimationId() const;
    uint32_t GetLoseAnimationId() const;
    uint32_t GetIdleAnimationId() const;
    float GetSummaryScale() const;

private:
    uint32_t m_guestBird = 0;
};

} // namespace Kelvane::Fizzgrove
