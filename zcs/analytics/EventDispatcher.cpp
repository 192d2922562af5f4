/*
 * Drains queued analytics events into per-token logs, saves them in a file and uploads them, all
 * from one worker thread. A pass loads the file, may convert the queue and write the result back,
 * then uploads with m_mutex released and finally stores only what failed. The host thread steers
 * the worker through m_started, m_running and three signals: one for waking, one for an upload's
 * end, one for the server clock. Nested calls take m_mutex again on the same thread, so it has to
 * stay recursive.
 */
#include "zcs/analytics/EventDispatcher.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/LogFile.h"
#include "zcs/analytics/analyticsevents.pb.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/NetworkTime.h"
#include "zcs/core/ServiceRequest.h"
#include "zcs/session/Session.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zcs::analytics {

namespace {

const char* const kEventDispatcherTag = "Analytics/EventDispatcher";

constexpr uint32_t kFirstMinuteInterval = 10000; // ms between wakes right after the first start
constexpr int64_t kShortIntervalSpan = 60000;    // ms the first-start interval lasts
constexpr uint32_t kNetworkTimeWait = 5000;      // ms a conversion waits for the server clock
constexpr int64_t kLargestClockError = 3600;     // s of device clock error left uncorrected
constexpr double kConvertFillRatio = 0.8;        // queue fill above which events join undelivered logs
constexpr float kTrimTarget = 0.8f;              // share of the file limit a trimmed file aims at

#define DISPATCHER_LOG(...) ZCS_LOG(kEventDispatcherTag, __VA_ARGS__)
#define DISPATCHER_WARN(...) TARNEL_LOG(kEventDispatcherTag, lang::log::Warning, __VA_ARGS__)

// How many leading elements can go while the total stays above the target.
template <class Elements>
int leadingToDrop(const Elements& _elements, int64_t& _total, int64_t _target)
{
    int count = 0;
    while (count < _elements.size()) {
        const int64_t size = static_cast<int64_t>(_elements.Get(count).ByteSizeLong());
        // Stops before the total would reach the target. Sizes 40, 30, 30 with total 100 and
        // target 50: the first goes (60 left), the second stays because 30 is not above 50. _total
        // is left at 60 for the caller to go on with.
        if (_total - size <= _target)
            break;
        _total -= size;
        ++count;
    }
    return count;
}

} // namespace

EventDispatcher::EventDispatcher(const std::shared_ptr<IdentitySessionBase>& _identity, EventQueue* _queue,
                                 uint32_t _intervalMillis, uint64_t _fileLimitBytes)
    : AsyncServiceBase("Analytics"), m_identity(_identity), m_queue(_queue), m_fileLimit(_fileLimitBytes),
      m_currentInterval(_intervalMillis), m_interval(_intervalMillis),
      m_networkTime(std::make_unique<NetworkTime>(_identity))
{
    // Registered last, when the members onQueueEvent uses are built.
    m_queue->addListener(this);
}

EventDispatcher::~EventDispatcher()
{
    disconnectCallbacks();
    m_queue->removeListener(this);
    stop();
    if (m_running) {
        // Cleared before the signals are set, so a worker released from any of its three waits
        // sees the shutdown: it starts no further upload, keeps the remaining logs as failed and
        // leaves its loop.
        m_running = false;
        m_uploadDoneSignal.set();
        m_wakeSignal.set();
        m_timeSignal.set();
        m_worker = nullptr; // joins; the worker's last step stores what is queued
    }
    stopWorker();
    m_networkTime.reset();
    m_identity.reset();
}

void EventDispatcher::start()
{
    if (m_started)
        return;
    DISPATCHER_LOG("start");
    m_started = true;
    m_shortIntervalUntil = lang::uptimeMillis() + kShortIntervalSpan;
    // Only an interval longer than 10 s is shortened; for a smaller one this would slow the worker
    // down. The worker restores m_interval once m_shortIntervalUntil has passed.
    if (m_firstStart && m_currentInterval > kFirstMinuteInterval) {
        m_firstStart = false;
        m_currentInterval = kFirstMinuteInterval;
    }
    // The worker survives stop(), so a later start() reuses it and just lets it upload again.
    if (!m_worker) {
        m_running = true;
        m_worker = new lang::Thread([this] { waitAndProcessPendingEvents(); }, true);
    }
}

void EventDispatcher::stop()
{
    if (!m_started)
        return;
    DISPATCHER_LOG("stop");
    // Cleared before the wake, so the woken worker takes the storing branch and not the uploading
    // one.
    m_started = false;
    m_wakeSignal.set();
}

void EventDispatcher::onQueueEvent(int32_t _code)
{
    if (_code == 0)
        m_wakeSignal.set();
}

int32_t EventDispatcher::clockCorrection(uint64_t _serverSeconds, int64_t _deviceSeconds)
{
    const int64_t difference = static_cast<int64_t>(_serverSeconds) - _deviceSeconds;
    // A server at 10000 s and a device at 6400 s differ by exactly 3600, which gives 0; with the
    // device at 6399 the result is 3601. A device clock that runs ahead gives a negative
    // correction.
    return std::llabs(difference) > kLargestClockError ? static_cast<int32_t>(difference) : 0;
}

void EventDispatcher::toLogEvent(const lang::analytics::Event& _record, int32_t _offset, Event& _event)
{
    _event.set_name(_record.name);
    // The product is computed in 64 bits: an offset of 3000000 s is 3000000000 ms, beyond the
    // int32_t range.
    _event.set_timestamp(formatTimestamp(_record.timeMillis + int64_t{_offset} * 1000));
    for (const auto& [key, value] : _record.parameters) {
        Parameter* parameter = _event.add_parameters();
        parameter->set_key(key);
        parameter->set_value(value);
    }
}

std::string EventDispatcher::formatTimestamp(int64_t _millis)
{
    const int64_t millis = ((_millis % 1000) + 1000) % 1000; // also before 1970
    char pattern[50];
    // strftime has no field for milliseconds, so they are printed into its pattern first. The
    // doubled percent signs come out single: 7 ms yields a pattern ending in "%S.007%z".
    std::snprintf(pattern, sizeof pattern, "%%Y-%%m-%%dT%%H:%%M:%%S.%3.3" PRId64 "%%z", millis);
    // Taking the milliseconds off first makes the division exact for negative times too: -1 gives
    // 999 ms and (-1 - 999) / 1000 = -1 s, where plain division would give second 0.
    const time_t seconds = static_cast<time_t>((_millis - millis) / 1000);
    tm local{};
    char text[50];
    if (localtime_r(&seconds, &local) == nullptr || std::strftime(text, sizeof text, pattern, &local) == 0)
        return "";
    return text;
}

void EventDispatcher::trimStoredLogs(StoredLogs& _logs, float _fraction)
{
    int64_t total = static_cast<int64_t>(_logs.ByteSizeLong());
    const int64_t target = static_cast<int64_t>(static_cast<double>(total) * _fraction);
    // Whole logs go first; total then holds the size still left, and the events of the first
    // remaining log are dropped against the same target. The sizes leave out the framing bytes
    // around each element, so the result is approximate.
    const int logs = leadingToDrop(_logs.logs(), total, target);
    _logs.mutable_logs()->DeleteSubrange(0, logs);
    if (_logs.logs_size() == 0)
        return;
    EventLog& first = *_logs.mutable_logs(0);
    const int events = leadingToDrop(first.events(), total, target);
    first.mutable_events()->DeleteSubrange(0, events);
}

void EventDispatcher::waitAndProcessPendingEvents()
{
    lang::setCurrentThreadName("AnalyticsDispatcher");
    while (m_running) {
        uint32_t wait = m_currentInterval;
        if (lang::uptimeMillis() >= m_shortIntervalUntil) {
            m_currentInterval = m_interval;
            wait = m_interval;
        }
        // A signal and a timeout are handled alike: either way one pass follows, chosen by
        // m_started.
        m_wakeSignal.wait(wait);
        m_wakeSignal.reset();
        if (!m_started) {
            flushPendingEvents();
            continue;
        }
        try {
            processPendingEvents(0, kConvertFillRatio);
        } catch (const std::exception& error) {
            DISPATCHER_WARN("Failed to process events: %s", error.what());
        }
    }
    // A last store for events queued since the previous pass; the destructor waits for it when it
    // joins the worker.
    flushPendingEvents();
}

void EventDispatcher::processPendingEvents(int32_t _uploadTimeout, double _fillRatio)
{
    StoredLogs stored;
    loadStoredLogs(stored);
    {
        lang::MutexLock lock(m_mutex);
        // With undelivered logs waiting, new events stay queued until the queue fills up.
        const bool convert = stored.logs_size() == 0 ||
            static_cast<double>(m_queue->size()) / static_cast<double>(EventQueue::kCapacity) > _fillRatio;
        if (convert)
            popAndConvertPendingEvents(stored);
        if (stored.logs_size() == 0)
            return;
        // The file holds everything before the upload starts; unconverted, it already does.
        if (convert)
            writeRecentSerializedEventsToDisk(stored);
    }
    // The lock is not held during the uploads. The file still lists every log until they end, so a
    // process that dies midway finds them all again, including those already delivered.
    StoredLogs failed;
    uploadStoredLogs(stored, failed, _uploadTimeout);
    if (failed.logs_size() > 0) {
        lang::MutexLock lock(m_mutex);
        writeRecentSerializedEventsToDisk(failed);
    } else {
        clearStoredLogsFile();
    }
    DISPATCHER_LOG("Sent %d logs. Failed to send %d logs", stored.logs_size() - failed.logs_size(), failed.logs_size());
}

void EventDispatcher::flushPendingEvents()
{
    DISPATCHER_LOG("flushPendingEvents");
    try {
        lang::MutexLock lock(m_mutex);
        // With nothing queued the file is already up to date and is not rewritten.
        if (m_queue->isEmpty())
            return;
        StoredLogs stored;
        // The stored logs are loaded first because the write replaces the whole file; without them
        // the undelivered ones would be lost.
        loadStoredLogs(stored);
        popAndConvertPendingEvents(stored);
        writeRecentSerializedEventsToDisk(stored);
    } catch (const std::exception& error) {
        DISPATCHER_WARN("Failed to process events: %s", error.what());
    }
}

void EventDispatcher::loadStoredLogs(StoredLogs& _logs)
{
    lang::MutexLock lock(m_mutex);
    _logs.Clear();
    try {
        const std::string bytes = readLogFile();
        std::string error;
        // An empty file is what clearStoredLogsFile leaves behind. It means no logs and is not
        // parsed.
        if (!bytes.empty()) {
            switch (parseGzipped(bytes, _logs, error)) {
            case ParseResult::Complete:
                break;
            case ParseResult::Incomplete:
                DISPATCHER_WARN("Stored event logs in %s lack required fields; using what was read", kLogFileName);
                break;
            // The parser has cleared the message, so the pass goes on as if nothing were stored
            // and the next write replaces the file.
            case ParseResult::Unreadable:
                TARNEL_LOG(kEventDispatcherTag, lang::log::Error, "Stored event logs in %s are unreadable and dropped: %s",
                           kLogFileName, error.c_str());
                break;
            }
        }
        DISPATCHER_LOG("Loaded logs from log file. %d logs found in file %s", _logs.logs_size(), kLogFileName);
    } catch (const std::exception& error) {
        _logs.Clear();
        DISPATCHER_WARN("Could not read persisted events: %s", error.what());
    }
}

bool EventDispatcher::hasStoredEventsForCurrentToken(const StoredLogs& _logs, int& _index)
{
    _index = -1;
    std::string token;
    try {
        token = m_identity->getAccessToken();
    } catch (const Exception& error) {
        DISPATCHER_LOG("Could not retrieve current access token: %s", error.what());
    }
    for (int i = 0; i < _logs.logs_size(); ++i) {
        // Compares a prefix because getTokenText may have appended "," and the environment header:
        // a stored "abc,env" matches the token "abc".
        if (_logs.logs(i).token().starts_with(token)) {
            _index = i;
            return true;
        }
    }
    return false;
}

void EventDispatcher::popAndConvertPendingEvents(StoredLogs& _logs)
{
    lang::MutexLock lock(m_mutex);
    int index = -1;
    const bool appended = !hasStoredEventsForCurrentToken(_logs, index);
    EventLog* target = appended ? _logs.add_logs() : _logs.mutable_logs(index);
    // No point asking for the clock while shutting down: its answer would never be delivered.
    if (!m_networkTimeReceived && m_running) {
        postCallback([this] { requestNetworkTime(); });
        // Waits with m_mutex held. The host callback that brings the answer does not take that
        // mutex, so it can still run. On a timeout the events are converted with the offset known
        // so far, 0 at first.
        m_timeSignal.wait(kNetworkTimeWait);
        m_timeSignal.reset();
    }
    const int32_t offset = m_timeOffset;
    while (!m_queue->isEmpty())
        toLogEvent(m_queue->pop(), offset, *target->add_events());
    if (target->events_size() > 0) {
        try {
            // Also rewrites the token of a log that was extended, so it carries the current
            // environment header. When no token can be had the text stays empty and uploadLog
            // fills it in.
            target->set_token(getTokenText(m_identity->getAccessToken()));
        } catch (const Exception& error) {
            DISPATCHER_LOG("Cloud Exception when trying to set identity token for current event log: %s",
                           error.what());
            target->set_token("");
        }
    } else if (appended) {
        // An added log that got no events is taken out again, since uploadStoredLogs ends its pass
        // at an empty one.
        _logs.mutable_logs()->RemoveLast();
    }
}

void EventDispatcher::uploadStoredLogs(const StoredLogs& _stored, StoredLogs& _failed, int32_t _timeout)
{
    for (int i = 0; i < _stored.logs_size(); ++i) {
        EventLog log = _stored.logs(i);
        if (log.events_size() == 0) {
            // Nothing to deliver in it; the logs behind it wait for the next pass.
            for (int rest = i + 1; rest < _stored.logs_size(); ++rest)
                *_failed.add_logs() = _stored.logs(rest);
            return;
        }
        // Failure is assumed up front and only a 200 or 400 reply clears it, so a missing reply or
        // a shutdown keeps the log.
        m_uploadFailed = true;
        if (m_running) {
            try {
                uploadLog(log, _timeout);
            } catch (const std::exception& error) {
                DISPATCHER_LOG("Failed uploading event log to grenlow: %s", error.what());
                *_failed.add_logs() = log;
                // The log is already in _failed; going on to the check below would add it twice.
                continue;
            }
        }
        if (m_uploadFailed)
            *_failed.add_logs() = log;
    }
}

void EventDispatcher::uploadLog(EventLog& _log, int32_t _timeout)
{
    const std::string accessToken = m_identity->getAccessToken();
    if (accessToken.empty())
        throw Exception("Cannot send analytics events without a valid access token");
    // A log converted without a token takes the one of its first upload.
    if (_log.token().empty())
        _log.set_token(getTokenText(accessToken));
    ServiceRequest request("grenlow", "1", "events/apps/" + m_identity->getParameters().clientId, false);
    request.setTimeout(_timeout);
    const ProtoBufBody body(serializeGzipped(_log));
    request.setBody(CompressGzip(body));
    httpPost(
        m_identity, request,
        [this](const net::HttpResponse& _response) {
            if (_response.statusCode == 200) {
                m_uploadFailed = false;
            } else if (_response.statusCode == 400) {
                // A 400 counts as done: the whole log is dropped, not offered again on each pass.
                // Other codes, such as 500, leave m_uploadFailed set.
                DISPATCHER_LOG("Failed uploading event log to grenlow. Discarding some events");
                m_uploadFailed = false;
            } else {
                DISPATCHER_LOG("HTTP error during uploading event log to grenlow: %s",
                               core::redactForLog(_response.body).c_str());
            }
            m_uploadDoneSignal.set();
        },
        // No answer at all: the log stays for a later pass.
        [this](const net::HttpError&) { m_uploadDoneSignal.set(); });
    // Makes the asynchronous post sequential, one log at a time. The wait has no limit of its own;
    // a reply, an error or the destructor ends it. The reply handler sets the flag before the
    // signal, so the caller reads the final result.
    m_uploadDoneSignal.wait();
    m_uploadDoneSignal.reset();
}

std::string EventDispatcher::getTokenText(const std::string& _accessToken)
{
    auto* session = dynamic_cast<Session*>(m_identity.get());
    // An empty token stays empty, without the comma and header, so that uploadLog still recognises
    // it as not set.
    if (session == nullptr || _accessToken.empty())
        return _accessToken;
    return _accessToken + "," + session->getEnvironmentHeader();
}

void EventDispatcher::requestNetworkTime()
{
    // A request posted earlier may have succeeded and released the object by now; the worker is
    // let go at once.
    if (!m_networkTime) {
        m_timeSignal.set();
        return;
    }
    m_networkTime->sync(
        [this](uint64_t _serverSeconds) {
            m_timeOffset = clockCorrection(_serverSeconds, static_cast<int64_t>(std::time(nullptr)));
            m_networkTimeReceived = true;
            // Not from inside its own callback: released at the next host update.
            postCallback([this] { m_networkTime.reset(); });
            DISPATCHER_LOG("Successfully retrieved network time");
            m_timeSignal.set();
        },
        [this](int32_t, const std::string&) {
            // m_networkTimeReceived stays false, so the next conversion asks again.
            DISPATCHER_LOG("Failed to retrieve network time");
            m_timeSignal.set();
        });
}

void EventDispatcher::writeRecentSerializedEventsToDisk(StoredLogs& _logs)
{
    lang::MutexLock lock(m_mutex);
    DISPATCHER_LOG("writeRecentSerializedEventsToDisk");
    std::string bytes = serializeGzipped(_logs);
    if (bytes.size() > m_fileLimit) {
        // The ratio comes from the compressed size but is applied to the uncompressed one. With a
        // limit of 1000 and 2000 bytes written, the fraction is 1000 * 0.8 / 2000 = 0.4. _logs is
        // trimmed in place, so the caller then uploads the same events that were saved.
        trimStoredLogs(_logs, static_cast<float>(m_fileLimit) * kTrimTarget / static_cast<float>(bytes.size()));
        bytes = serializeGzipped(_logs);
    }
    writeSerializedEventsToDisk(bytes);
}

void EventDispatcher::writeSerializedEventsToDisk(const std::string& _bytes)
{
    lang::MutexLock lock(m_mutex);
    // A failed write is only logged, so the pass can still go on to upload.
    try {
        writeLogFile(_bytes);
    } catch (const std::exception& error) {
        DISPATCHER_WARN("Could not write persisted events: %s", error.what());
    }
}

void EventDispatcher::clearStoredLogsFile()
{
    writeSerializedEventsToDisk("");
}

} // namespace zcs::analytics
