#pragma once
#include "tarnel/modules/lang/Log.h"

#include <atomic>

namespace zcs {

// The backend's log collector. This holds its process-wide switch and the entry
// through which the print routine reaches it; the collector itself registers
// here while it exists.
class ServerLogger : public lang::log::Listener {
public:
    // Set only while the collector has an identity to upload with.
    static std::atomic<bool> enabled;

    // Passes the record to the collector while enabled; otherwise does nothing.
    static void logToServer(const lang::log::Record& _record);

protected:
    ServerLogger();
    ~ServerLogger() override;
};

} // namespace zcs
