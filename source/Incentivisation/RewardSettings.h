#pragma once
#include "engine/Signals/Delegate.h"

namespace Kelvane::Crosslane_Legacy {
class RemoteSettingsService;
}

namespace Kelvane::Fizzgrove::RewardSettings {

// The registered remote settings service, or null.
Crosslane_Legacy::RemoteSettingsService* Find();
// Connects a reader to the settings-changed signal when the service runs.
void Listen(const Crosslane_Legacy::Delegate<void>& _reader);
// Disconnects it from the service registered now, when there is one: a service
// destroyed first has already dropped its delegates.
void StopListening(const Crosslane_Legacy::Delegate<void>& _reader);

} // namespace Kelvane::Fizzgrove::RewardSettings
