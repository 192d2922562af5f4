/*
 * Connects and disconnects readers of the settings-changed signal, looking the service up in the
 * registry on each call and keeping no pointer to it.
 */
#include "source/Incentivisation/RewardSettings.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"

namespace Kelvane::Fizzgrove::RewardSettings {

Crosslane_Legacy::RemoteSettingsService* Find()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
}

void Listen(const Crosslane_Legacy::Delegate<void>& _reader)
{
    // Without a service the reader is dropped silently and not connected later, so the service
    // must be registered before its readers are made.
    if (Crosslane_Legacy::RemoteSettingsService* settings = Find())
        settings->onSettingsChanged.Connect(_reader);
}

void StopListening(const Crosslane_Legacy::Delegate<void>& _reader)
{
    if (Crosslane_Legacy::RemoteSettingsService* settings = Find())
        settings->onSettingsChanged.Disconnect(_reader);
}

} // namespace Kelvane::Fizzgrove::RewardSettings
