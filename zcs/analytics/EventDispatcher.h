#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/Signal.h"
#include "tarnel/modules/lang/Thread.h"
#include "zcs/analytics/EventQueue.h"
#include "zcs/core/AsyncServiceBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zcs {
class IdentitySessionBase;
class NetworkTime;
} // namespace zcs

namespace zcs::analytics {

class Event;
class EventLog;
class StoredLogs;

// Moves analytics events from the queue to the collector service "grenlow". Its
// own worker thread converts them into event logs, one per access token, keeps
// every undelivered log in the log file "zcs_analog.pb" (app-data folder, owner
// only) and, while started, uploads each log gzipped and retains those whose
// delivery failed. Stopped, it only stores. Upload replies arrive on the service's
// worker; the server clock is asked on the host's thread. Build, start, stop and
// destroy it on the host's thread; destruction stores what is still queued.
class EventDispatcher : public EventQueueListener, public core::AsyncServiceBase {
public:
    static constexpr const char* kLogFileName = "zcs_analog.pb";

    EventDispatcher(const std::shared_ptr<IdentitySessionBase>& _identity, EventQueue* _queue,
                    uint32_t _intervalMillis, uint64_t _fileLimitBytes);
    ~EventDispatcher() override;

    // Allows uploads; the first start creates the worker and wakes it every 10 s
    // for a minute.
    void start();
    // Uploads stop; the worker wakes at once and stores what is queued.
    void stop();
    void onQueueEvent(int32_t _code) override;

    // The seconds every event time moves by for a server clock that is off by
    // _serverSeconds - _deviceSeconds: that difference beyond an hour, else 0.
    static int32_t clockCorrection(uint64_t _serverSeconds, int64_t _deviceSeconds);
    // The record as a log event: its time moved by _offset seconds, its parameters in key order.
    static void toLogEvent(const lang::analytics::Event& _record, int32_t _offset, Event& _event);
    // Local time with milliseconds and zone offset ("2018-03-01T12:34:56.007+0200").
    static std::string formatTimestamp(int64_t _millis);
    // Drops the oldest logs, then the oldest events of the first log left, while the
    // encoded size stays above _fraction of what it was.
    static void trimStoredLogs(StoredLogs& _logs, float _fraction);

private:
    void waitAndProcessPendingEvents();
    void processPendingEvents(int32_t _uploadTimeout, double _fillRatio);
    void flushPendingEvents();
    void loadStoredLogs(StoredLogs& _logs);
    bool hasStoredEventsForCurrentToken(const StoredLogs& _logs, int& _index);
    void popAndConvertPendingEvents(StoredLogs& _logs);
    void uploadStoredLogs(const StoredLogs& _stored, StoredLogs& _failed, int32_t _timeout);
    void uploadLog(EventLog& _log, int32_t _timeout);
    std::string getTokenText(const std::string& _accessToken);
    void requestNetworkTime();
    void writeRecentSerializedEventsToDisk(StoredLogs& _logs);
    void writeSerializedEventsToDisk(const std::string& _bytes);
    void clearStoredLogsFile();

    lang::Mutex m_mutex;
    lang::Signal m_wakeSignal;
    lang::Signal m_uploadDoneSignal;
    lang::Signal m_timeSignal;
    std::shared_ptr<IdentitySessionBase> m_identity;
    lang::Ptr<lang::Thread> m_worker;
    EventQueue* m_queue;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::atomic<int64_t> m_shortIntervalUntil{0};
    std::atomic<bool> m_networkTimeReceived{false};
    std::atomic<int32_t> m_timeOffset{0};
    bool m_firstStart = true;
    uint64_t m_fileLimit;
    std::atomic<uint32_t> m_currentInterval;
    uint32_t m_interval;
    std::unique_ptr<NetworkTime> m_networkTime;
    std::atomic<bool> m_uploadFailed{false};
};

} // namespace zcs::analytics
