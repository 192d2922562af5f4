#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"
#include "source/sales/SaleEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class CollectionAnimation;
class Dialog;
class ProductInfo;
class SpinnerGraphics;
class TextLabel;

// What the two sale popups share: the buy button with its purchase spinner, the countdown to
// the sale's end, the coin fly-in after a purchase and closing when the sale runs out. A sale
// without an end time (a segmented offer) shows no countdown and stays open. The screen holds
// a reference on its sale's art pack while its layout is loaded. Main thread only.
class BaseSaleScreen : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(BaseSaleScreen, GUIScreen)

public:
    static constexpr int32_t kScreenId = ScreenId::kShop;
    static constexpr int32_t kFlyInCoins = 10;
    static constexpr uint32_t kFlyInStepMs = 100;
    // The picture each flying coin plays: a timeline of the general pack.
    static constexpr uint32_t kCoinTimeline = 0x5A1E0C01;

    BaseSaleScreen(const char* _layoutName, const char* _origin);
    ~BaseSaleScreen() override;

    // "%s Days, %s Hours" with a day or more left, else "%s Hours, %s Mins"; two digits each.
    static Engine::String FormatSaleTimer(uint32_t _secondsLeft);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

    virtual void OnBuyPressed(const Engine::String& _button);
    virtual void ResetScreen();
    virtual void OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage);
    virtual void OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code);
    virtual void OnPurchaseCancelled();
    virtual void SetBuyButtonEnabled(bool _enabled);
    virtual void ApplySaleArt(SaleEvent& _sale) = 0;

    // Flies _count coins from _start (layout space) to the HUD's gold icon, _stepMs apart.
    void StartCoinFlyIn(const Engine::Vec2& _start, int32_t _count, uint32_t _stepMs);

    ProductInfo* GetProduct() const { return m_product; }
    Button* GetBuyButton() const { return m_buyButton; }
    SpinnerGraphics* GetSpinner() const { return m_spinner; }
    TextLabel* GetTimerLabel() const { return m_timerLabel; }
    uint32_t GetEndTime() const { return m_endTime; }
    size_t GetCoinCount() const { return m_coins.size(); }
    bool IsPurchaseInProgress() const { return m_purchaseInProgress; }

protected:
    // The widget of that name anywhere in the layout; null (logged) when missing.
    template <typename T>
    T* Find(const char* _name) const;
    // Takes a reference on the sale's art pack, given back when the layout unloads.
    void HoldSalePack(SaleEvent& _sale);
    // The store product the item sells: its sale product for a promoted item, else its own.
    static ProductInfo* FindItemProduct(const class SaleItem& _item);
    // The buy button binds to OnBuyPressed and pulses; the spinner goes beside it into _parent.
    // Without a product the button is hidden and the error logged.
    void BindBuyButton(Button* _button, Dialog* _parent);
    void BindCloseButton();
    void BindTimer(TextLabel* _label, const SaleEvent& _sale);
    static void SetText(Engine::Node* _label, const Engine::String& _text);
    // Marks the sale's popup as shown in the player's record.
    static void MarkShown(const SaleEvent& _sale);

    ProductInfo* m_product = nullptr; // owned by the purchase component
    // The opening found nothing to show: the popup closes on its first frame.
    bool m_closeRequested = false;

private:
    void CreateSpinner(Dialog* _parent);
    void UpdateCoins(uint32_t _frameTime);
    void ReleaseCoins();
    void ReturnToIdle();

    std::vector<std::unique_ptr<CollectionAnimation>> m_coins;
    SpinnerGraphics* m_spinner = nullptr;
    Button* m_buyButton = nullptr;
    Button* m_closeButton = nullptr;
    Engine::Vec3 m_buyButtonPosition;
    uint32_t m_endTime = 0;
    TextLabel* m_timerLabel = nullptr;
    Engine::String m_origin;
    Engine::SharedPtr<SaleEvent> m_heldSale;
    bool m_listening = false;
    bool m_purchaseInProgress = false;
};

} // namespace Kelvane::Fizzgrove
