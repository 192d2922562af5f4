#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class Button;
class CollectionAnimation;
class FreeLivesButtonController;
class ProductInfo;
class Widget;

// The popup offered to a player short of lives: it refills the missing lives (up
// to five) for the gold price of the lives pack, asks friends for lives, and hosts
// the free-life video button. A purchase takes the gold and grants the lives in
// one step, then flies one heart per life to the HUD's lives counter while the
// shown gold counts down; the popup closes itself once both are done. Short of
// gold, the purchase button opens the gold shop instead. Main thread only.
class PurchaseLivesScreen : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(PurchaseLivesScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_purchase_lives.json";
    static constexpr const char* kGoldShopSource = "purchase_lives_screen";
    static constexpr int32_t kFullLives = 5;
    static constexpr uint32_t kHeartStepMs = 300;
    static constexpr int32_t kHeartKind = 30;
    static constexpr int32_t kFirstHeartSound = 167;
    static constexpr uint32_t kHeartTimeline = 0x5A1E0C03;
    // Where heart i starts, from the "hearts" widget.
    static constexpr float kHeartOffsets[kFullLives][2] = {{-160, 10}, {-75, -20}, {0, 0}, {90, -15}, {150, 15}};

    PurchaseLivesScreen();
    ~PurchaseLivesScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;
    void OnTransitionInDone() override;

    void OnAskFriendsPressed(const Engine::String& _name);
    void OnBuyPressed(const Engine::String& _name);
    // A failed store purchase at its credit stage: the buttons come back, the top
    // popup closes and the failure counts as handled.
    void OnStorePurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code, bool* _handled);

    int32_t GetPackPrice() const { return m_packPrice; }
    int32_t GetMissingLives() const { return m_missingLives; }
    bool AreHeartsRunning() const { return m_heartsRunning; }
    const std::vector<std::unique_ptr<CollectionAnimation>>& GetHearts() const { return m_hearts; }
    Button* GetPurchaseButton() const { return m_purchaseButton; }
    Button* GetAskFriendsButton() const { return m_askFriendsButton; }
    Button* GetWatchVideoButton() const { return m_watchVideoButton; }
    Button* GetBackButton() const { return m_backButton; }
    // The "hearts" widget's place in the layout, where the hearts start around.
    Engine::Vec2 GetHeartsCentre() const;

private:
    // _count hearts fly to the HUD's lives counter, _stepMs apart.
    void SpawnHearts(int32_t _count, uint32_t _stepMs);
    void ClearHearts();
    void SetButtonsActive(bool _active);
    // The purchase button greyed, or with both faces hidden, and inactive.
    void DisablePurchase(bool _hideBothFaces);
    void DisconnectStore();

    Button* m_backButton = nullptr;
    Button* m_askFriendsButton = nullptr;
    Button* m_watchVideoButton = nullptr;
    Button* m_purchaseButton = nullptr;
    Widget* m_heartsWidget = nullptr;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_purchaseEffect;
    std::unique_ptr<FreeLivesButtonController> m_freeLives;
    std::vector<std::unique_ptr<CollectionAnimation>> m_hearts;
    bool m_heartsRunning = false;
    bool m_storeConnected = false;
    uint32_t m_timer = 0;
    int32_t m_packPrice = 0;
    int32_t m_missingLives = 0;
};

} // namespace Kelvane::Fizzgrove
