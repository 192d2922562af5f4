#pragma once
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// The player profile as the sign-in flow needs it. The profile lives above the
// flow, so the game hands the flow its implementation at start-up.
class ISignInProfile {
public:
    virtual ~ISignInProfile() = default;

    // Saves the current profile as the device's and loads the backend player's in
    // its place, carrying the time since the previous session over; the day and a
    // running event follow the new profile. When the backend player is the device's own
    // and has no profile file yet, its profile starts from the device profile's records.
    virtual void SwitchToOnlineProfile(const std::string& _accountId, bool _devicePlayer) = 0;
    // The current profile's cloud copy: asked for, loaded, failed (code), stored.
    virtual void RequestCloudSync() = 0;
    virtual Crosslane_Legacy::Signal0& GetCloudLoaded() = 0;
    virtual Crosslane_Legacy::Signal1<int32_t>& GetCloudLoadFailed() = 0;
    virtual Crosslane_Legacy::Signal0& GetCloudStored() = 0;
    // Whether the profile has had its sign-in reward.
    virtual bool IsConnectedToFacebook() = 0;
    virtual void SetConnectedToFacebook(bool _connected) = 0;
    // Adds gold with a transaction under the reason.
    virtual void AddTokens(const char* _reason, int32_t _amount) = 0;
    // Writes the profile and asks for its cloud copy.
    virtual void SavePlayer() = 0;
};

} // namespace Kelvane::Fizzgrove
