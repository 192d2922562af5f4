#pragma once
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

// The map HUD's offer, promotion and content buttons over the remote settings, the device
// offer, the content downloader, the events and the sales.
class HudOffersCallbacks : public IHudOffersCB {
public:
    bool IsNewsAvailable() override;
    bool IsCrossPromoAvailable() override;
    void DressCrossPromoButton(Button& _button) override;
    bool IsDeviceOfferAvailable() override;
    bool IsOnline() override;
    bool IsContentWaiting() override;
    bool IsContentInstallable() override;
    void QueuePendingContent() override;
    uint32_t GetTowerSecondsLeft() override;
    void SendAdsEvent(const char* _action) override;
    void ShowCrossPromo() override;

    // Sets the HUD's callbacks to the one instance.
    static void Install();
    static void Uninstall() { Hud::s_offers = nullptr; }
};

} // namespace Kelvane::Fizzgrove
