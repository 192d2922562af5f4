/*
 * Gathers log records as JSON entries and uploads them in batches under the current identity
 * session. onLog appends to the pending list, flush swaps the list out, and doFlush posts it; a
 * timer and a full batch both lead to flush. The atomic enabled flag switches the whole path on
 * and off. One mutex guards the pending entries, another the identity and path, and no method here
 * takes one while holding the other.
 */
#include "zcs/core/ServerLogger.h"

#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/Body.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/ServiceRequest.h"

namespace zcs {

namespace {

constexpr const char* kServerLoggerTag = "Core/ServerLogger";
constexpr std::size_t kBatchSize = 10;
constexpr float kFlushInterval = 5.0f;
constexpr int32_t kUploadTimeout = 20000;

// Lets logToServer find the logger without building it; null before construction and after
// destruction.
std::atomic<ServerLogger*> g_instance{nullptr};

const char* levelText(int32_t _level)
{
    switch (_level) {
    case lang::log::Error:
        return "ERROR";
    case lang::log::Warning:
        return "WARN";
    case lang::log::Info:
        return "INFO";
    case lang::log::Debug:
        return "DEBUG";
    default:
        return "OFF";
    }
}

} // namespace

std::atomic<bool> ServerLogger::enabled{false};

ServerLogger::ServerLogger() : AsyncServiceBase("ServerLogger")
{
    g_instance = this;
    lang::log::addListener(this);
}

ServerLogger::~ServerLogger()
{
    // Cleared first, so that onLog drops new records and flush queues no further timer during the
    // teardown.
    enabled = false;
    // The worker's answers may still log: stop it before leaving the listeners.
    disconnectCallbacks();
    stopWorker();
    // A failed exchange writes the current value into its first argument, hence the local copy.
    // The pointer is cleared only if it still names this object.
    ServerLogger* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    lang::log::removeListener(this);
}

ServerLogger& ServerLogger::getInstance()
{
    // The constructor is protected; the instance is this class all the same.
    struct Instance : ServerLogger {};
    static Instance instance;
    return instance;
}

void ServerLogger::logToServer(const lang::log::Record& _record)
{
    if (!enabled)
        return;
    if (ServerLogger* instance = g_instance.load())
        instance->onLog(_record);
}

void ServerLogger::setIdentity(const std::weak_ptr<IdentitySessionBase>& _identity)
{
    lang::MutexLock lock(m_identityMutex);
    m_identity = _identity;
    // The path stays empty until a live identity has been given, which keeps the logger off until
    // then.
    if (!_identity.expired())
        m_path = "logs/sdk";
    // While the logger is on, the running timer serves a new identity as well, so no second one is
    // queued.
    if (!enabled && !m_path.empty()) {
        enabled = true;
        scheduleFlush();
    }
}

void ServerLogger::clearIdentity(const IdentitySessionBase* _identity)
{
    lang::MutexLock lock(m_identityMutex);
    const std::shared_ptr<IdentitySessionBase> stored = m_identity.lock();
    // Keeps a late answer for an old session from switching off the logger under a newer one. A
    // null argument or an expired stored identity goes on to the switch-off.
    if (_identity != nullptr && stored && stored.get() != _identity)
        return;
    enabled = false;
    m_identity.reset();
}

void ServerLogger::scheduleFlush()
{
    // Fires once; the repetition comes from flush(true), which queues the next run.
    lang::event::EventProcessor::getDefault().enqueue(0, kFlushInterval, lang::event::runEvent(),
                                                      lang::Functor([this] { flush(true); }));
}

void ServerLogger::onLog(const lang::log::Record& _record)
{
    if (!enabled)
        return;
    util::JSON entry(util::JSON::Object);
    entry["message"] = util::JSON(_record.message);
    entry["time"] = util::JSON(_record.timeMillis);
    entry["tag"] = util::JSON(_record.tag);
    entry["level"] = util::JSON(levelText(_record.level));
    std::size_t pending;
    {
        lang::MutexLock lock(m_pendingMutex);
        m_pending.push_back(std::move(entry));
        pending = m_pending.size();
    }
    // Runs after the lock is released, because flush takes the same mutex. It passes false since
    // the timer already has its own next run. Other threads may add entries before the swap, so a
    // batch can exceed ten.
    if (pending >= kBatchSize)
        flush(false);
}

void ServerLogger::flush(bool _reschedule)
{
    std::vector<util::JSON> entries;
    {
        lang::MutexLock lock(m_pendingMutex);
        // The swap gives each entry to exactly one batch and keeps the upload outside the lock.
        entries.swap(m_pending);
    }
    if (!entries.empty())
        doFlush(std::move(entries));
    if (enabled && _reschedule)
        scheduleFlush();
}

void ServerLogger::doFlush(std::vector<util::JSON> _entries)
{
    std::shared_ptr<IdentitySessionBase> identity;
    std::string path;
    {
        // Taken here too: the host thread may be changing the identity meanwhile.
        lang::MutexLock lock(m_identityMutex);
        identity = m_identity.lock();
        path = m_path;
    }
    // The entries have already left m_pending, so without a live session this batch is dropped.
    if (!identity)
        return;

    // Counted before the move below empties _entries; the failure messages need it.
    const int count = static_cast<int>(_entries.size());
    util::JSON upload(util::JSON::Object);
    upload["logs"] = util::JSON(std::move(_entries));
    ServiceRequest request("tracer", "1", path, true);
    request.setBody(JsonBody(upload));
    request.setTimeout(kUploadTimeout);

    // Weak, so that the answer handler does not itself keep the session alive.
    const std::weak_ptr<IdentitySessionBase> sentUnder = identity;
    httpPost(
        identity, request,
        [this, sentUnder, count](const net::HttpResponse& _response) {
            if (_response.statusCode >= 400) {
                if (const std::shared_ptr<IdentitySessionBase> stillThere = sentUnder.lock())
                    clearIdentity(stillThere.get());
            } else if (_response.statusCode == 0) {
                ZCS_LOG(kServerLoggerTag, "Failed to send %d log entries", count);
            }
        },
        [count](const net::HttpError&) { ZCS_LOG(kServerLoggerTag, "Failed to send %d log entries", count); }, true);
}

} // namespace zcs
