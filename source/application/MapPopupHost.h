#pragma once
#include "source/map/IMapPopupHost.h"

namespace Kelvane::Fizzgrove {

// The map's popup choice over the screens and components above the map: the device
// offer, the level screen, the title screen, the level details and the sale popups.
class MapPopupHost : public IMapPopupHost {
public:
    bool IsDeviceOfferAvailable() override;
    bool TakeDeviceOfferPending() override;
    bool TakeLevelQuit() override;
    int32_t GetLastLevelResult() override;
    bool TakeSignInPageShown() override;
    bool GetGoldScore(const MapDescriptionLevel& _level, uint32_t& _score) override;
    int32_t CheckSalePopup() override;

    // Sets the tutorial logic's host to the one instance, and the HUD's social request hook.
    static void Install();
    static void Uninstall();
};

} // namespace Kelvane::Fizzgrove
