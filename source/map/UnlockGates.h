#pragma once
#include "engine/Core/String.h"

#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// One condition of a reminder's "unlock" list, built from its JSON entry by the
// entry's "type". The reminder is scheduled only while every condition holds.
// Conditions read the player of the progress logic and the running event service.
class IUnlockGate {
public:
    virtual ~IUnlockGate() = default;

    // The condition of the entry's "type"; null for a type without one.
    static std::unique_ptr<IUnlockGate> Create(const Json::Value& _entry);
    // Makes the endless mode's condition ("brindle"), which lives above this layer; the
    // application sets it. Without it "brindle" is of no known type.
    static inline std::unique_ptr<IUnlockGate> (*s_makeBrindleGate)() = nullptr;

    virtual void ReadSettings(const Json::Value& _settings) = 0;
    virtual bool IsUnlocked() = 0;
    // Delays in seconds a condition may carry; none by default.
    virtual std::vector<float> GetDelays() { return {}; }

    const Engine::String& GetTypeName() const { return typeName; }

protected:
    Engine::String typeName;
};

// The player's level reached is at least start and below end, or end is -1
// (both compared unsigned, so a missing "end", read as 0, never holds).
class LevelUnlockGate : public IUnlockGate {
public:
    LevelUnlockGate() { typeName = "level"; }
    void ReadSettings(const Json::Value& _settings) override;
    bool IsUnlocked() override;

    int32_t start = -1;
    int32_t end = -1;
};

// Four lives or fewer and no unlimited-lives period running.
class LivesDepletedUnlockGate : public IUnlockGate {
public:
    LivesDepletedUnlockGate() { typeName = "livesDepleted"; }
    // The condition has no fields: its entry sets nothing.
    void ReadSettings(const Json::Value&) override {}
    bool IsUnlocked() override;
};

// A current event of that name and theme that the player has reached.
class EventUnlockGate : public IUnlockGate {
public:
    EventUnlockGate() { typeName = "eventUnlocked"; }
    void ReadSettings(const Json::Value& _settings) override;
    bool IsUnlocked() override;

    Engine::String eventName;
    Engine::String eventTheme;
};

// A happy hour is counting down to its start; its delay is the seconds until then, so the
// reminder is scheduled for the start.
class EventHappyHourGate : public IUnlockGate {
public:
    static constexpr int32_t kCountdownState = 4;

    EventHappyHourGate() { typeName = "happy_hour_event"; }
    // The condition has no fields: its entry sets nothing.
    void ReadSettings(const Json::Value&) override {}
    bool IsUnlocked() override;
    // The seconds from now to the run's start; none without a run.
    std::vector<float> GetDelays() override;
};

} // namespace Kelvane::Fizzgrove
