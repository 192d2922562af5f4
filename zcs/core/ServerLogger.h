#pragma once
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The backend sink of the cloud client's log: while an identity session exists it
// collects log records as JSON entries and posts them to the tracer service, as
// soon as ten are pending or every five seconds of host time. A batch that fails
// is dropped; an answer of 400 or more switches the logger off until the next
// identity. One instance, built on first use; uploads answer on its worker thread.
class ServerLogger : public lang::log::Listener, public core::AsyncServiceBase {
public:
    // Set only while the logger has an identity to upload with.
    static std::atomic<bool> enabled;

    static ServerLogger& getInstance();
    // Passes the record to the logger while enabled; otherwise does nothing.
    static void logToServer(const lang::log::Record& _record);

    // Uploads go under this session from now on; the first live identity switches
    // the logger on and starts the flush timer.
    void setIdentity(const std::weak_ptr<IdentitySessionBase>& _identity);
    // Switches the logger off, unless _identity is given and the live stored
    // identity is another one.
    void clearIdentity(const IdentitySessionBase* _identity);
    // Uploads what is pending; with _reschedule, runs again in five seconds while enabled.
    void flush(bool _reschedule);
    void doFlush(std::vector<util::JSON> _entries);

    void onLog(const lang::log::Record& _record) override;

protected:
    ServerLogger();
    ~ServerLogger() override;

private:
    void scheduleFlush();

    std::string m_path;
    std::vector<util::JSON> m_pending;
    std::weak_ptr<IdentitySessionBase> m_identity;
    lang::Mutex m_pendingMutex;
    lang::Mutex m_identityMutex;
};

} // namespace zcs
