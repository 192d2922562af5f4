#pragma once
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

// The player, the sign-in and the language as the map HUD reads them.
class HudCallbacks : public IHudCB {
public:
    bool HasPlayer() override;
    int32_t GetGold() override;
    int32_t GetLives() override;
    bool IsConnectedToSocialNetwork() override;
    bool IsSignedIn() override;
    bool AreSocialFeaturesAvailable() override;
    // No guest-bird challenge runs yet.
    bool IsGuestBirdLevel() override { return false; }
    // No map screen prepares yet: the one shown is ready.
    bool IsMapReady(Engine::Screen* /*_map*/) override { return true; }
};

} // namespace Kelvane::Fizzgrove
