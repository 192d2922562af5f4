/*
 * Connects the crash reporter to the application's launch. Construction builds the reporter and
 * the delegate that supplies the log text, but reporting begins only when the launch signal calls
 * Start. From then on the reporter asks the delegate for the log through a callback, and the
 * delegate's mutex guards the function it holds.
 */
#include "crosslane/Crash/HockeyAppService.h"

#include "engine/Signals/AppSignals.h"
#include "platform/crash/CrashReporter.h"

#include <cstdlib>

namespace Kelvane::Crosslane_Legacy {

namespace {

std::string Setting(const char* _name)
{
    const char* value = std::getenv(_name);
    // getenv returns null for an unset variable, and a string must not be built from null.
    return value ? value : "";
}

} // namespace

std::string GetCrashReporterAppId(bool _first, bool _second)
{
    // The first flag wins when both are set.
    if (_first)
        return Setting("KELVANE_CRASH_APP_ID_1");
    if (_second)
        return Setting("KELVANE_CRASH_APP_ID_2");
    return Setting("KELVANE_CRASH_APP_ID_3");
}

HockeyAppDelegate::LogDelegate HockeyAppDelegate::customLogDelegate() const
{
    std::lock_guard lock(m_mutex);
    return _customLogDelegate;
}

void HockeyAppDelegate::setCustomLogDelegate(const LogDelegate& _delegate)
{
    std::lock_guard lock(m_mutex);
    _customLogDelegate = _delegate;
}

std::optional<std::string> HockeyAppDelegate::applicationLogForCrashManager() const
{
    // Works on a copy so that the log function runs without the mutex held; it may then replace
    // the delegate without deadlocking.
    const LogDelegate log = customLogDelegate();
    if (log.IsEmpty())
        return std::nullopt;
    return log();
}

HockeyAppServiceIOS::HockeyAppServiceIOS(const std::string& _applicationId, const HockeyAppDelegate::LogDelegate& _log,
                                         const std::string& _serverUrl, const std::string& _outboxFolder)
    : m_applicationId(_applicationId)
    , m_delegate(std::make_unique<HockeyAppDelegate>())
    , m_reporter(std::make_unique<Crash::CrashReporter>(
          Crash::CrashReporter::Settings{_applicationId, _serverUrl, _outboxFolder}))
{
    AppLaunchedSignal.Connect({this, &HockeyAppServiceIOS::Start});
    m_delegate->setCustomLogDelegate(_log);
}

HockeyAppServiceIOS::~HockeyAppServiceIOS() = default;

void HockeyAppServiceIOS::Start(Host::HostApplication*, const Host::LaunchOptions&)
{
    // Disconnected first, so a later launch signal cannot start the reporter twice.
    AppLaunchedSignal.Disconnect({this, &HockeyAppServiceIOS::Start});
    m_reporter->SetAutoSend(true);
    HockeyAppDelegate* delegate = m_delegate.get();
    // The callback holds a plain pointer to the delegate the service owns, so it must not run
    // after the service is gone. A missing log becomes empty text.
    m_reporter->Start([delegate] { return delegate->applicationLogForCrashManager().value_or(std::string()); });
}

} // namespace Kelvane::Crosslane_Legacy
