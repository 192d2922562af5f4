#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Delegate.h"
#include "source/gui/GUIScreen.h"
#include "source/sales/BoostBundle.h"

#include <array>
#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class Button;

// The in-level popup that sells one boost for gold in three bundles. The opener
// (the level's boost bar) sets the boost and the purchase handler after the HUD
// shows it; a bundle the profile's gold covers goes to the handler, which pays
// and grants it, and the popup closes once the shown gold has counted down; a
// bundle it does not cover sends the player to the gold shop. The boost's
// animation goes to the handler with the purchase: it leaves the popup at once,
// for the handler to fly on, while a burst plays on the bought bundle.
class InGamePurchaseScreen : public GUIScreen {
    KELVANE_CLASS(InGamePurchaseScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_in_game_purchase_bundle.json";
    static constexpr const char* kSource = "InGame Purchase Screen";

    // (bundle, source text, the popup's item node).
    using PurchaseHandler = Crosslane_Legacy::Delegate<void, const BoostBundle&, const Engine::String&, Engine::Node*>;

    InGamePurchaseScreen();

    void SetPurchaseHandler(const PurchaseHandler& _handler) { m_handler = _handler; }
    // A power-up id 5 to 8; read when the layout loads.
    void SetPowerUpId(int32_t _powerUpId) { m_powerUpId = _powerUpId; }
    int32_t GetPowerUpId() const { return m_powerUpId; }
    const BoostBundle& GetBundle(int32_t _index) const { return m_bundles[_index]; }
    Button* GetBundleButton(int32_t _index) const { return m_bundleButtons[_index].Get(); }
    bool IsPurchaseMade() const { return m_purchaseMade; }
    // The boost's animation while the popup holds it; null after a purchase.
    Engine::Node* GetBoostAnimation() const { return m_boostAnimation.Get(); }
    Engine::ParticleEffectSet* GetPurchaseEffect() const { return m_purchaseEffect.Get(); }

    void OnLayoutLoaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    virtual void OnBundlePressed(const Engine::String& _name);
    void OnBack(const Engine::String& _name) override;

private:
    // The animation, moved out of the popup to the node holding it, where it was on
    // the screen; the popup holds it no more.
    Engine::SharedPtr<Engine::Node> ReleaseBoostAnimation();

    Engine::SharedPtr<Engine::Node> m_boostAnimation;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_purchaseEffect;
    std::array<Engine::SharedPtr<Button>, 3> m_bundleButtons;
    std::array<BoostBundle, 3> m_bundles;
    int32_t m_powerUpId = 0;
    bool m_resetOnClose = false;
    bool m_purchaseMade = false;
    uint32_t m_timer = 0;
    PurchaseHandler m_handler;
};

} // namespace Kelvane::Fizzgrove
