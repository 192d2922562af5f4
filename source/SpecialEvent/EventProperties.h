#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// One special event: its kind ("event_type"), its name and its place in the event
// state machine. Each kind derives from it; the event service shares them.
class EventProperties : public Engine::Object {
    KELVANE_CLASS(EventProperties, Object)

public:
    // The states in which an event is the current one.
    static constexpr int32_t kStateCountdown = 4;
    static constexpr int32_t kStateActive = 5;
    static constexpr int32_t kStateTimeOver = 6;

    // The event's id: its start time for a remote event.
    uint32_t GetId() const { return m_id; }
    const Engine::String& GetEventType() const { return m_eventType; }
    Engine::String GetEventName() const { return m_eventName; }
    int32_t GetStateIndex() const { return m_stateIndex; }
    // The level a player must have reached to take part ("levelUnlocked").
    int32_t GetLevelUnlocked() const { return m_levelUnlocked; }
    // The event's icon on the map's event button.
    uint32_t GetIconId() const { return m_iconId; }
    // When the event starts and ends, in server seconds since 1970.
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetEndTime() const { return m_endTime; }
    // A failed level of the event costs a life.
    virtual bool LoseLifeOnFail() const { return true; }
    // The event's progress: what the player has collected towards its target.
    virtual uint32_t GetCollectedCount() const { return 0; }
    virtual uint32_t GetTargetCount() const { return 0; }
    // Seconds until the event ends at _now; 0 before it starts and once it is over.
    uint32_t GetSecondsLeft(uint32_t _now) const { return _now >= m_startTime && _now < m_endTime ? m_endTime - _now : 0; }

    void SetId(uint32_t _id) { m_id = _id; }
    void SetEventType(const Engine::String& _type) { m_eventType = _type; }
    void SetEventName(const Engine::String& _name) { m_eventName = _name; }
    void SetState(int32_t _state) { m_stateIndex = _state; }
    void SetLevelUnlocked(int32_t _level) { m_levelUnlocked = _level; }
    void SetIconId(uint32_t _iconId) { m_iconId = _iconId; }
    void SetTimes(uint32_t _start, uint32_t _end)
    {
        m_startTime = _start;
        m_endTime = _end;
    }

private:
    uint32_t m_id = 0;
    int32_t m_stateIndex = -1;
    Engine::String m_eventName;
    Engine::String m_eventType;
    int32_t m_levelUnlocked = 1;
    uint32_t m_iconId = 0;
    uint32_t m_startTime = 0;
    uint32_t m_endTime = 0;
};

} // namespace Kelvane::Fizzgrove
