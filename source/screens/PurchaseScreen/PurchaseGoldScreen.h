#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/sales/SaleEvent.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "source/screens/PurchaseScreen/ShopProductData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class CollectionAnimation;
class Dialog;
class ProductInfo;
class PurchaseBonus;
class SaleEvent;
class SaleItem;
class Scene;
class SpinnerGraphics;
class Widget;

// Fills one bonus view ("image" and "text" inside _view) for a catalogue bonus:
// "+<hours>h" for unlimited lives, "x<amount>" with the power-up's icon for a power-up.
void SetupPurchaseBonusView(Dialog* _view, const PurchaseBonus* _bonus);

// The gold shop: a popup listing the store products the shop layout puts in its
// slots, one offer widget each, and buying the tapped one through the gold
// purchaser. Records and widgets live while the layout is loaded; the records are
// keyed by the layout's product ids. Main thread only.
class PurchaseGoldScreen : public GUIScreen, public IGoldShopEntry, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(PurchaseGoldScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_purchase_gold.json";
    static constexpr int32_t kScreenId = 21;
    static constexpr const char* kOrigin = "Purchase Gold Screen";

    PurchaseGoldScreen();
    ~PurchaseGoldScreen() override;
    bool AreCoinsRunning() const { return m_coinsRunning; }
    size_t GetCoinCount() const { return m_coins.size(); }

    // The place the shop was opened from, reported when its layout loads.
    void SetSource(const char* _source) override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;
    void OnTransitionOutStarted() override;

    const std::map<std::string, ShopProductData*>& GetProductData() const { return m_productData; }
    const std::vector<Engine::SharedPtr<Widget>>& GetOfferWidgets() const { return m_offerWidgets; }
    bool IsPurchaseInProgress() const { return m_purchaseInProgress; }
    SpinnerGraphics* GetSpinner() const { return m_spinner; }

    // The sales manager's promoted item, when it is meant for the gold shop and every
    // current sale's art is in; else null.
    static const SaleItem* GetShownSaleItem();

    // A tap on the offer of that product id; ignored while a purchase runs.
    void OnOfferClicked(const Engine::String& _productId);

private:
    void BuildProductData();
    ShopProductData* MakeProductData(const ProductInfo& _product) const;
    void AddRecord(const std::string& _id);
    bool CreateOfferWidgets();
    Widget* CreateOfferWidget(const char* _slot, const Engine::String& _name, const Engine::Vec2& _position,
                              const Engine::Vec2& _size);
    void LayoutOfferWidgets();
    // The held sale's shop art on the offers; the screen holds the sale's pack until unloaded.
    void ApplySaleArt();
    bool StartPurchase(ShopProductData& _record);
    void SetOffersEnabled();
    void ShowSpinnerOnOffer(const ShopProductData& _record);
    void ReturnToIdle();
    ShopProductData* FindRecord(const std::string& _id) const;
    void SyncDisplayedGold();
    // Coins fly from the bought offer to the HUD's gold counter.
    void PlayPurchaseCoins(const ShopProductData& _record);
    void SpawnCoins(const Engine::Vec2& _start, int32_t _count, uint32_t _stepMs);
    void UpdateCoins(uint32_t _frameTime);
    void ReleaseCoins();
    void DeleteProductData();

    void OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage);
    void OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code);
    void OnPurchaseCancelled();
    // Paid but not yet proved (no backend answers): the shop takes taps again and says so.
    void OnPurchaseWaiting(ProductInfo* _product);
    void OnSaleEnded(SaleEvent* _sale);

    SpinnerGraphics* m_spinner = nullptr;
    Button* m_backButton = nullptr;
    Dialog* m_scrollView = nullptr;
    Dialog* m_spinnerLayer = nullptr;
    // The layout's offer placeholders, taken out of the tree: they give names and sizes.
    Engine::SharedPtr<Widget> m_placeholders[4];
    Engine::SharedPtr<SaleEvent> m_heldSale;
    std::vector<std::unique_ptr<CollectionAnimation>> m_coins;
    bool m_coinsRunning = false;
    bool m_unlimitedLivesOfferShown = false;
    bool m_closeRequested = false;
    bool m_purchaseInProgress = false;
    bool m_listening = false;
    Engine::String m_source;
    std::vector<Engine::SharedPtr<Widget>> m_offerWidgets;
    std::map<std::string, ShopProductData*> m_productData; // owned
};

} // namespace Kelvane::Fizzgrove
