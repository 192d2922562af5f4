#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/HudSection.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelvane::Engine {
class Node;
}
namespace Kelvane::UIFramework {
class CeremonySequence;
}

namespace Kelvane::Fizzgrove {

class Button;
struct BoostBundle;
class GameStats;
class IGameBottomHudSectionCB;
class InAppPurchase;
class InGamePurchaseScreen;
class ProductInfo;
class PurchaseBoostButtonController;

// The boost bar under the board: rainbow, fireball, colour crush and the Talonar
// Eye. A tap loads that boost into the launcher through the level (or takes a
// loaded one back), opens the purchase offer when the player has none, and the
// buttons follow what may be chosen for the loaded shot. Built on the
// "game_bottom_hud" dialog; a widget the layout lacks is logged and left out.
class GameBottomHudSection : public HudSection, public Crosslane_Legacy::SignalListener {
public:
    static constexpr uint32_t kBackgroundTile = 5203883;
    static constexpr float kTileWidth = 187.0f;

    GameBottomHudSection(Engine::Node* _node, int32_t _anchor, IGameBottomHudSectionCB* _callback,
                         int32_t _characterId);
    ~GameBottomHudSection() override;

    void Update(float _dtMs) override;
    void EnableBoosts();
    void DisableBoosts();
    // Only the loaded boost's own button (to take it back), or every shot boost
    // for an ordinary bubble; the Talonar Eye once a level, never on the boss's turn.
    void RefreshForLoadedShot();
    void RefreshCounts();
    // The profile pays for a boost shot unless it was free.
    void OnBoostShotFired(int32_t _kind, bool _free);
    void UseEagleEye();
    // While set, the rainbow button's wobble repeats without a rest.
    void SetRainbowIdle(bool _atOnce);
    void Lock() { ++m_lockCount; }
    void Unlock() { m_lockCount = m_lockCount > 0 ? m_lockCount - 1 : 0; }
    // The in-level purchase popup for the power-up, when the HUD may show one.
    void OpenPurchasePopup(int32_t _powerUpId);
    // The popup's handler: pays the bundle in gold (nothing when the gold is
    // short), grants its boosts and has the level fly the first one in.
    void OnBoostPurchased(const BoostBundle& _bundle, const Engine::String& _source, Engine::Node* _item);
    // Shows the win-streak counter by the running streak while the local win
    // streak runs with earned tiers, its shrink queued for StartSequence;
    // otherwise, and on levels that do not count towards the streak (guest-bird
    // challenges, infinite levels), the counter stays as it is.
    void SetUpWinStreakCounter(Engine::Node* _counter, bool _streakLevel);
    // The won level's ceremony: the counter shrinks to nothing over Update.
    void StartSequence();
    bool IsSequencePlaying() const;

    void OnRainbowClicked(const Engine::String& _name);
    void OnFireballClicked(const Engine::String& _name);
    void OnColourCrushClicked(const Engine::String& _name);
    void OnEagleEyeClicked(const Engine::String& _name);

    // The running level's statistics, which count the fireballs bought in play; none by default.
    void SetLevelStats(GameStats* _stats) { m_levelStats = _stats; }

    PurchaseBoostButtonController* GetController(int32_t _powerUpId) const;
    Engine::Node* GetStrip() const { return m_strip.Get(); }

private:
    void UseBoost(int32_t _powerUpId, int32_t _kind);
    void OnProductPurchased(ProductInfo* _product);
    void ActivateBoost(int32_t _powerUpId);
    void SetEnabled(int32_t _powerUpId, bool _enabled);
    // Moved up by _rise and spread _spread further out at each end.
    void BuildButtons(float _rise, float _spread);

    Engine::SharedPtr<Engine::Node> m_strip;
    IGameBottomHudSectionCB* m_callback;
    GameStats* m_levelStats = nullptr;
    int32_t m_lastLoadedKind = 0;
    float m_backgroundHeight = 0.0f;
    int32_t m_lockCount = 0;
    bool m_refreshPending = true;
    bool m_allEnabled = false;
    bool m_allDisabled = false;
    std::map<int32_t, std::unique_ptr<PurchaseBoostButtonController>> m_buttons;
    std::unique_ptr<UIFramework::CeremonySequence> m_sequence;
    // The popup last opened, which outlives the level: its handler is cleared when the bar goes.
    Engine::SharedPtr<InGamePurchaseScreen> m_purchasePopup;
};

} // namespace Kelvane::Fizzgrove
