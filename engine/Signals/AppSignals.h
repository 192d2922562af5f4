#pragma once
#include "engine/Signals/Signal.h"

#include <string>

namespace Kelvane::Host {
class HostApplication;
struct LaunchOptions;
} // namespace Kelvane::Host

namespace Kelvane::Crosslane_Legacy {

// The app's launch, with the system's application and the launch options; the kit's session
// and crash-report services hear of it.
extern Signal2<Host::HostApplication*, const Host::LaunchOptions&> AppLaunchedSignal;

// An address handed to the app: the system's application, the address, the app that sent
// it and its annotation. The kit's session service takes the sign-in answers it expects.
extern Signal4<Host::HostApplication*, const std::string&, const std::string&, const std::string&> OpenURLSignal;

} // namespace Kelvane::Crosslane_Legacy
