#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class IEventState;

// One special event, remote or local: its kind ("event_type"), name, schedule, theme, the
// content packs it needs and its place in the event state machine. Each kind derives from
// it; services and screens share the objects by reference count. Times are seconds since
// 1970 in 32 unsigned bits, compared unsigned with the event service's clock.
class EventProperties : public Engine::Object {
    KELVANE_CLASS(EventProperties, Object)

public:
    // The state numbers, in the order the event service holds its state objects.
    static constexpr int32_t kStateInitialise = 0;
    static constexpr int32_t kStateWaitForDLC = 1;
    static constexpr int32_t kStateWaitForAssetLoad = 2;
    static constexpr int32_t kStateDLCReady = 3;
    static constexpr int32_t kStateCountdown = 4;
    static constexpr int32_t kStateActive = 5;
    static constexpr int32_t kStateTimeOver = 6;
    static constexpr int32_t kStateComplete = 7;

    // The themes the screens pick art by; any other "event_theme" is kept as it is.
    static constexpr const char* kThemeRegular = "regular";
    static constexpr const char* kThemeLunarNewYear = "LNY";
    static constexpr const char* kThemeSummer = "summer";
    static constexpr const char* kThemeHalloween = "halloween";
    static constexpr const char* kThemeChristmas = "christmas";
    static constexpr const char* kThemeStPatricks = "st_patricks";
    static constexpr const char* kThemePirates = "pirates";

    EventProperties() = default;
    // Runs OnExit of the current state.
    ~EventProperties() override;

    // A new event of the kind named by _type (exact text), with no reference taken; null
    // for a kind without a class here.
    static EventProperties* Create(const Engine::String& _type);
    // The event is one the device schedules itself (its class is or derives from
    // "LocalEventProperties").
    static bool IsLocalEvent(const EventProperties* _event);

    // The common keys of one "special_events" entry; a missing key or one of another JSON
    // type takes its default. The id becomes the start time.
    virtual void ReadSettings(const Json::Value& _entry);
    // The event enters and leaves Active.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // Each kind appends the names of its content packs; the base kind needs none.
    virtual void AddEventDLCPackNames() {}
    virtual uint32_t GetIconId() const { return m_iconId; }
    virtual uint32_t GetSecondIconId() const { return 0; }
    // Appends the event's resource pack numbers; the base kind has none.
    virtual void GetAssetPackIds(std::vector<int32_t>& /*_packs*/) const {}
    virtual Engine::String GetEventName() const { return m_eventName; }
    // Asking an event without content packs is a programming error.
    virtual const std::vector<Engine::String>& GetEventDLCPackNames() const;
    virtual bool IsScheduleValid() const { return IsScheduleValid(false); }
    virtual bool IsScheduleValidWithoutDLC() const { return IsScheduleValid(true); }
    // A failed level of the event costs a life.
    virtual bool LoseLifeOnFail() const { return true; }
    // The kind's goal is met before its end.
    virtual bool IsCompletedEarly() const { return false; }
    // The content read from the event's packs is usable; an event whose content is broken
    // stays out of Active.
    virtual bool IsContentReady() const { return true; }
    // The event's progress: what the player has collected towards its target.
    virtual uint32_t GetCollectedCount() const { return 0; }
    virtual uint32_t GetTargetCount() const { return 0; }

    // Both times set, the countdown not after the start, the start before the end, a type
    // and a name; and content packs named unless _allowWithoutDLC.
    bool IsScheduleValid(bool _allowWithoutDLC) const;
    // Moves the event to state _state (nothing when it is there already): OnExit of the
    // old state object, OnEnter of the new one (which may move it again), then the event
    // service's changed channel fires. Without a service or its states only the number moves.
    void SetState(int32_t _state);
    // Drops, logging each, the content pack names that are not plain archive names.
    void KeepPlainPackNames();
    bool HasDLCPacks() const { return !m_eventDLCPackNames.empty(); }
    // Seconds until the start while the countdown runs; 0 before it and from the start on.
    uint32_t GetTimeUntilStart() const;
    // Seconds until the end while the event runs; 0 before the start and from the end on.
    uint32_t GetTimeRemaining() const;
    // Seconds until the end at _now; 0 before the start and once it is over.
    uint32_t GetSecondsLeft(uint32_t _now) const
    {
        return _now >= m_timestampStart && _now < m_timestampEnd ? m_timestampEnd - _now : 0;
    }

    uint32_t GetId() const { return m_id; }
    const Engine::String& GetEventType() const { return m_eventType; }
    const Engine::String& GetEventTheme() const { return m_eventTheme; }
    int32_t GetStateIndex() const { return m_stateIndex; }
    int32_t GetPreviousStateIndex() const { return m_previousStateIndex; }
    IEventState* GetStateObject() const { return m_stateObject; }
    // The level a player must have reached to take part ("levelUnlocked").
    int32_t GetLevelUnlocked() const { return m_levelUnlocked; }
    uint32_t GetStartTime() const { return m_timestampStart; }
    uint32_t GetEndTime() const { return m_timestampEnd; }
    uint32_t GetCountdownStart() const { return m_countdownTimestampStart; }
    const Engine::String& GetGiveawayId() const { return m_giveawayId; }
    int32_t GetGiveawayValue() const { return m_giveawayValue; }
    // Finished for this player: the owning service removes it.
    bool IsMarkedForRemoval() const { return m_markedForRemoval; }
    void MarkForRemoval() { m_markedForRemoval = true; }

    void SetId(uint32_t _id) { m_id = _id; }
    void SetStartTime(uint32_t _start) { m_timestampStart = _start; }
    void SetEndTime(uint32_t _end) { m_timestampEnd = _end; }
    void SetCountdownStart(uint32_t _countdown) { m_countdownTimestampStart = _countdown; }
    void SetTimes(uint32_t _start, uint32_t _end)
    {
        m_timestampStart = _start;
        m_timestampEnd = _end;
    }
    void SetEventType(const Engine::String& _type) { m_eventType = _type; }
    void SetEventName(const Engine::String& _name) { m_eventName = _name; }
    void SetLevelUnlocked(int32_t _level) { m_levelUnlocked = _level; }
    void SetIconId(uint32_t _iconId) { m_iconId = _iconId; }

protected:
    // Kinds add their content packs here.
    std::vector<Engine::String> m_eventDLCPackNames;

private:
    bool m_markedForRemoval = false;
    uint32_t m_id = 0;
    uint32_t m_timestampStart = 0;
    uint32_t m_timestampEnd = 0;
    IEventState* m_stateObject = nullptr;
    int32_t m_giveawayValue = 0;
    int32_t m_previousStateIndex = -1;
    int32_t m_stateIndex = -1;
    Engine::String m_giveawayId;
    Engine::String m_eventName;
    Engine::String m_eventType;
    int32_t m_levelUnlocked = 1;
    uint32_t m_countdownTimestampStart = 0;
    Engine::String m_eventTheme = kThemeRegular;
    uint32_t m_iconId = 0;
};

} // namespace Kelvane::Fizzgrove
