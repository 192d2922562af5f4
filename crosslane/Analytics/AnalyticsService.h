#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// The game's analytics events on their way to a backend: each logged event is
// sampled by the user's sample number, stamped with its time and the
// installation id and queued; update hands the oldest one to the backend every
// send interval while the connectivity service reports a network (all of them
// when there is no connectivity service). Events are collected from
// construction on, whatever the backend does. Main thread only.
class AnalyticsService : public Service {
    KELVANE_SERVICE(AnalyticsService, Service)

public:
    // One event: a name and text parameters in insertion order; a key may repeat.
    class Event {
    public:
        // _kind is the caller's own tag (the game uses 1 and 2), carried along.
        Event(std::string _name, int32_t _kind) : m_kind(_kind), m_name(std::move(_name)) {}

        // Appends the key with a one-value list.
        void AddParam(const std::string& _key, const std::string& _value) { m_params.push_back({_key, {_value}}); }

        int32_t GetKind() const { return m_kind; }
        const std::string& GetName() const { return m_name; }
        const std::vector<std::pair<std::string, std::vector<std::string>>>& GetParams() const { return m_params; }

    private:
        int32_t m_kind;
        std::string m_name;
        std::vector<std::pair<std::string, std::vector<std::string>>> m_params;
    };

    // The sample number that keeps every event.
    static constexpr int32_t kNoSampleNumber = -1;

    explicit AnalyticsService(std::string _constructionText);

    // Counts the send timer down by the frame time; once it has run out and an
    // event waits, one sending attempt, then the timer reloads.
    void update(float _frameTimeMs) override;
    // Every queued event to the backend, oldest first; the queue ends empty.
    virtual void FlushAll();
    virtual const std::string& GetInstallationId() const { return m_installationId; }
    virtual int32_t GetSendInterval() const { return m_sendInterval; }
    // Carries (name, flag); nothing in the kit emits it.
    virtual Signal2<const std::string&, bool>& GetNotificationSignal() { return m_notificationSignal; }
    // Kept, replacing an older value of the key; no backend sends them.
    virtual void SetSuperProperty(const std::string& _key, const std::string& _value);
    // Hands one event to the backend.
    virtual void LogToBackend(const Event& _event) = 0;
    // The oldest event to the backend, then out of the queue whatever the backend
    // did with it; nothing for an empty queue.
    virtual void SendNext();
    virtual void SetExtraNumber(int32_t _number) { m_extraNumber = _number; }
    virtual void SetInstallationId(const std::string& _id) { m_installationId = _id; }
    virtual void SetExtraText1(const std::string& _text) { m_extraText1 = _text; }
    virtual void SetExtraText2(const std::string& _text) { m_extraText2 = _text; }
    // 1 to 100, or kNoSampleNumber; another number is logged and taken as
    // kNoSampleNumber. Also the super property "User Sample Assignment".
    virtual void SetUserSampleNumber(int32_t _number);
    virtual void SetAppVersion(const std::string& _version) { m_appVersion = _version; }
    // Taken at the next attempt.
    virtual void SetSendInterval(int32_t _interval) { m_sendInterval = _interval; }
    // Drops an event whose listed sampling rate is not above the user's sample
    // number; queues a copy of the others with "time" (Unix seconds) and
    // "installation_id" appended, and sets the super property "sampling rate".
    virtual void LogEvent(const Event& _event);

    // An event of that name is kept only for sample numbers below the rate.
    void SetSamplingRate(const std::string& _name, int32_t _rate) { m_samplingRates[_name] = _rate; }
    const std::map<std::string, std::string>& GetSuperProperties() const { return m_superProperties; }
    const std::deque<Event>& GetQueue() const { return m_queue; }

private:
    int32_t m_sendInterval = 30;
    int32_t m_userSampleNumber = kNoSampleNumber;
    float m_sendTimer = 30.0f;
    int32_t m_extraNumber = 0;
    std::string m_constructionText;
    std::string m_installationId;
    std::string m_extraText1;
    std::string m_appVersion = "-";
    std::string m_extraText2 = "-";
    std::deque<Event> m_queue;
    Signal2<const std::string&, bool> m_notificationSignal;
    std::map<std::string, int32_t> m_samplingRates;
    std::map<std::string, std::string> m_superProperties;
};

} // namespace Kelvane::Crosslane_Legacy
