#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// The landing offer's popup: its claim button takes the gift for this device and
// grants it to the local profile, its close button (like the back key) leaves
// without it. Shown through Hud::ShowPopup.
class SamsungOfferScreen : public GUIScreen {
    KELVANE_CLASS(SamsungOfferScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_samsung_offer.json";
    static constexpr int32_t kScreenId = 12;

    explicit SamsungOfferScreen(int32_t _variant = 0);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Closes the popup through the router.
    void OnBack(const Engine::String& _source) override;

private:
    void OnClaim(const Engine::String& _button);

    Button* m_claimButton = nullptr;
    Button* m_closeButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
