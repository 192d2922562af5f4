#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class Button;

// The in-level popup that sells an instant refill of the bird's power for gold,
// opened by the anger meter for the level's bird kind, whose portrait, power name and
// two lines on the power it shows (kind 0 shows none). A purchase takes the gold,
// reports on OnPurchased and counts the shown gold down before the popup closes
// itself; gold that falls short opens the gold shop instead. One instance lives
// for the process: closing it reports on OnClosed and drops every listener.
class InGamePurchaseBirdRefillScreen : public GUIScreen {
    KELVANE_CLASS(InGamePurchaseBirdRefillScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_in_game_purchase_instantfill.json";
    static constexpr const char* kShopSource = "in_game_purchase_bird_refill_screen";
    // The price without the remote setting prices.gold.BirdBoostRefill.
    static constexpr int32_t kDefaultPrice = 7;

    InGamePurchaseBirdRefillScreen();

    void SetBirdKind(int32_t _birdKind) { m_birdKind = _birdKind; }
    int32_t GetBirdKind() const { return m_birdKind; }
    int32_t GetPrice() const { return m_price; }
    bool IsOpen() const { return m_open; }
    bool IsPurchasing() const { return m_purchasing; }
    Button* GetBuyButton() const { return m_buyButton.Get(); }
    Engine::ParticleEffectSet* GetSpendEffect() const { return m_spendEffect.Get(); }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void Buy(const Engine::String& _name);
    void OnBack(const Engine::String& _name) override;

    // The gold was taken (emitted with 0).
    Crosslane_Legacy::Signal<int32_t> m_onPurchased;
    // The popup closed while open (not handed over to the gold shop).
    Crosslane_Legacy::Signal<> m_onClosed;

private:
    Engine::SharedPtr<Button> m_buyButton;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_spendEffect;
    int32_t m_birdKind = 0;
    int32_t m_price = kDefaultPrice;
    uint32_t m_elapsed = 0;
    bool m_open = false;
    bool m_purchasing = false;
};

} // namespace Kelvane::Fizzgrove
