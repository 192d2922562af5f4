#pragma once
#include "source/gui/GUIScreen.h"

#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

class ProductInfo;
class Widget;

// The popup that sells tickets for gold: three bundles of the game settings' ticket
// bundles, guest-bird tickets (mode 0, products 15 to 17) or endless-level tickets (mode 1,
// 18 to 20). Too little gold opens the gold shop instead; a bought bundle adds its tickets,
// closes the popup and leaves the result 2, on which the guest-bird info screen plays at once.
class PurchaseGuestBirdTicketScreen : public GUIScreen {
    KELVANE_CLASS(PurchaseGuestBirdTicketScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_guest_challenge_token_shop.json";
    static constexpr int32_t kBundleCount = 3;
    static constexpr int32_t kModeGuestBird = 0;
    static constexpr int32_t kModeEndless = 1;
    static constexpr int32_t kResultOpen = 0;
    static constexpr int32_t kResultClosed = 1;
    static constexpr int32_t kResultBought = 2;
    static constexpr int32_t kBoughtSound = 163;
    static constexpr float kBundleShift = 70.0f;

    PurchaseGuestBirdTicketScreen();
    ~PurchaseGuestBirdTicketScreen() override;

    // Mode 0 or 1, right after the popup is shown; any other is logged and closes it
    // with the result 1.
    void SetupTicketBundles(int32_t _mode);
    int32_t GetMode() const { return m_mode; }
    int32_t GetResult() const { return m_result; }
    void SetResult(int32_t _result) { m_result = _result; }
    // "buy_bundle1" to "buy_bundle3"; other names do nothing.
    void BundlePressed(const Engine::String& _name);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Listens to the store while shown: a failed purchase at its product's own stage closes it.
    void OnTransitionInDone() override;
    void OnTransitionOutDone() override;
    void OnBack(const Engine::String& _source) override;
    bool HandleBack() override;

private:
    void OnStorePurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code, bool* _handled);
    void DisconnectStore();
    void ShowBundles();
    void Buy(int32_t _bundle);

    std::array<int32_t, kBundleCount> m_products{};
    std::array<Widget*, kBundleCount> m_bundles{};
    int32_t m_mode = 0;
    int32_t m_result = kResultOpen;
    Engine::String m_title;
    uint32_t m_imageId = 0;
    bool m_storeConnected = false;
};

} // namespace Kelvane::Fizzgrove
