#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/SignalListener.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Kelvane::Host {
class HostApplication;
struct LaunchOptions;
} // namespace Kelvane::Host

namespace Kelvane::Crash {
class CrashReporter;
}

namespace Kelvane::Crosslane_Legacy {

// The crash reporter: started when the application has launched, it reports each
// crash at the next start with a log the game supplies. It adds nothing to Service.
class HockeyAppService : public Service {
    KELVANE_SERVICE(HockeyAppService, Service)
};

// The crash reporter's application id for the build kind: the first id with the
// first flag, else the second with the second flag, else the third. The ids are the
// settings KELVANE_CRASH_APP_ID_1, _2 and _3, empty by default.
std::string GetCrashReporterAppId(bool _first, bool _second);

// What the crash reporter asks for the log of a report. The provider is read and
// replaced as a whole under a lock: the reporter may ask from another thread.
class HockeyAppDelegate {
public:
    using LogDelegate = Delegate0<std::string>;

    LogDelegate customLogDelegate() const;
    void setCustomLogDelegate(const LogDelegate& _delegate);
    // The provider's text; nothing while the provider is empty.
    std::optional<std::string> applicationLogForCrashManager() const;

private:
    mutable std::mutex m_mutex;
    LogDelegate _customLogDelegate;
};

// The crash reporter over our crash component (platform/crash): the handler goes in,
// and the reports of earlier crashes go out, when the launch signal fires.
class HockeyAppServiceIOS : public HockeyAppService, public SignalListener {
    KELVANE_SERVICE(HockeyAppServiceIOS, HockeyAppService)

public:
    // Reports go to _serverUrl (none without it) from _outboxFolder (ending with "/").
    HockeyAppServiceIOS(const std::string& _applicationId, const HockeyAppDelegate::LogDelegate& _log,
                        const std::string& _serverUrl, const std::string& _outboxFolder);
    // Waits for the uploads of the start; the handler stays for the process.
    ~HockeyAppServiceIOS() override;

    HockeyAppDelegate& GetDelegate() { return *m_delegate; }

private:
    void Start(Host::HostApplication* _application, const Host::LaunchOptions& _options);

    std::string m_applicationId;
    std::unique_ptr<HockeyAppDelegate> m_delegate;
    std::unique_ptr<Crash::CrashReporter> m_reporter;
};

} // namespace Kelvane::Crosslane_Legacy
