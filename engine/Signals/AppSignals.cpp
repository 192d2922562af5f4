/*
 * Gives the app's two shared signals their single definition; both start with no delegates
 * connected.
 */
#include "engine/Signals/AppSignals.h"

namespace Kelvane::Crosslane_Legacy {

Signal2<Host::HostApplication*, const Host::LaunchOptions&> AppLaunchedSignal;
Signal4<Host::HostApplication*, const std::string&, const std::string&, const std::string&> OpenURLSignal;

} // namespace Kelvane::Crosslane_Legacy
