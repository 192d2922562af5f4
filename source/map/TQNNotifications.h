#pragma once
#include "engine/Application/Notifications.h"
#include "engine/Core/Object.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/map/UnlockGates.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Application;
}

namespace Kelvane::Fizzgrove {

// One reminder of "localNotifications.json": its name, title, texts, conditions and when
// it fires. A "frequency" value is a delay in seconds from now, or for a reminder with an
// "eventUnlocked" condition a fraction of the current event's run.
struct LocalNotificationData {
    // The happy hour's reminder: its delays come from its first condition.
    static constexpr const char* kHappyHourEvent = "HappyHourEvent";

    LocalNotificationData() = default;
    LocalNotificationData(LocalNotificationData&&) noexcept = default;
    LocalNotificationData& operator=(LocalNotificationData&&) noexcept = default;

    Engine::String m_name;
    Engine::String m_description;
    std::vector<Engine::String> m_texts;
    std::vector<std::unique_ptr<IUnlockGate>> m_unlockGates;
    std::vector<float> m_frequencies;

    // False, with what is wrong in _error, for an entry that is not a reminder: not an
    // object, no "name" text, a "description" or a condition's "type" that is not a text.
    // A condition of an unknown type is left out with a log line.
    bool ReadSettings(const Json::Value& _json, std::string& _error);
    // Every condition holds; true with none.
    bool AreGatesUnlocked() const;
    // The first condition of that type, or null.
    IUnlockGate* FindGate(const char* _type) const;
    bool HasLivesDepletedGate() const { return FindGate("livesDepleted") != nullptr; }
    bool HasEventUnlockedGate() const { return FindGate("eventUnlocked") != nullptr; }
    // One of the texts, picked uniformly; empty without texts.
    Engine::String GetRandomText() const;
    // The happy hour's first condition's delays, else the entry's own values.
    std::vector<float> GetFrequencies() const;
    // Seconds until the player's lives are full again: the lives missing after the next
    // one at half an hour each, plus the time to the next.
    static uint32_t GetSecondsUntilLivesFull(int32_t _lives, uint64_t _msToNextLife);
};

// The game's reminders shown by the system while the game is not in front. Each
// time the game leaves the foreground every reminder whose conditions hold is
// scheduled; each time it comes back all are cancelled and the badge cleared, so
// the pending set reflects the state the player left the game in. It also hands
// the push device token to the backend's push service. The platform part is an
// application component it creates; the application owns that component.
class TQNNotifications : public Engine::Object, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(TQNNotifications, Engine::Object)

public:
    using Clock = std::function<uint32_t()>;
    static constexpr const char* kDefinitionsFile = "rom://localNotifications.json";

    // The ids of the reminders the game expects.
    static const char* const kReminderIds[8];

    // Adds the platform part (null: the platform's own) to the application's
    // components and clears the badge.
    explicit TQNNotifications(Engine::Application& _application, Engine::Notifications::Lib* _platform = nullptr);
    ~TQNNotifications() override;

    // Reads the reminders once; a malformed file leaves none, and a malformed entry
    // is logged and skipped. Returns how many were read.
    size_t LoadDefinitions(const char* _path = kDefinitionsFile);
    void OnBecameActive();
    void ScheduleAll();
    // The first entry into the game after start-up.
    void CancelReminders();
    void OnDeviceToken(const Engine::String& _token);
    // Hands a known device token to the backend's push service.
    void RegisterPushToken();

    // The seconds clock reminders are scheduled by; null gives the event service's.
    void SetClock(Clock _clock) { m_clock = std::move(_clock); }
    const std::vector<LocalNotificationData>& GetDefinitions() const { return m_definitions; }
    Engine::Notifications::Lib* GetPlatform() const { return m_platform; }

private:
    void ScheduleOne(const LocalNotificationData& _definition, float _value);
    // Hands the platform one notification firing at _fire (seconds clock).
    void Schedule(const LocalNotificationData& _definition, uint32_t _fire);
    uint32_t Now() const;

    std::vector<LocalNotificationData> m_definitions;
    Engine::Notifications::Lib* m_platform = nullptr;
    uint64_t m_resignObserver = 0;
    Clock m_clock;
    // The platform part outlives this object: its token callback holds this weakly.
    std::shared_ptr<TQNNotifications*> m_self;
};

} // namespace Kelvane::Fizzgrove
