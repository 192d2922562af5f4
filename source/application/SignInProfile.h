/*
 * Declares the profile calls of the sign-in flow, which look up the current player each time and
 * need one to exist.
 */
#pragma once
#include "source/state/ISignInProfile.h"

namespace Kelvane::Fizzgrove {

// The sign-in flow's view of the game's one player profile (ProgressLogic's).
class SignInProfile : public ISignInProfile {
public:
    void SwitchToOnlineProfile(const std::string& _accountId, bool _devicePlayer) override;
    void RequestCloudSync() override;
    // The signal is a member of the current player, so fetch it again after SwitchToOnlineProfile.
    Crosslane_Legacy::Signal0& GetCloudLoaded() override;
    Crosslane_Legacy::Signal1<int32_t>& GetCloudLoadFailed() override;
    Crosslane_Legacy::Signal0& GetCloudStored() override;
    bool IsConnectedToFacebook() override;
    void SetConnectedToFacebook(bool _connected) override;
    void AddTokens(const char* _reason, int32_t _amount) override;
    void SavePlayer() override;
};

} // namespace Kelvane::Fizzgrove
