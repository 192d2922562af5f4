#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"
#include "source/sales/SaleEvent.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Kelvane::Fizzgrove {

class InAppPurchase;

// The component that owns the shop's sales: the store-wide, targeted and segmented
// lists of the remote "SalesData", at most one current sale of each kind, and the
// promoted item (the first type 2 item, taken from the segmented offer before the
// targeted sale before the store-wide sale). A sale stops being current only when
// UpdateCurrentSales runs; the manager has no timer. It keeps the art packs of the
// sales shown loaded, counted by reference per pack kind. The player's sales record
// follows its start and end signals.
class SalesManager : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SalesManager, AppComponent)

public:
    // The art of one sale pack kind, asset ids of its resource pack; 0 for no image.
    struct SaleAssets {
        uint32_t hudBadge = 0;
        uint32_t hudIcon = 0;
        uint32_t shopPackBackground1 = 0;
        uint32_t shopPackBackground2 = 0;
        uint32_t shopBundleBackground = 0;
        uint32_t saleScreenImage = 0;
        uint32_t offerBundleBackground = 0;
    };
    using SaleSignal = Crosslane_Legacy::Signal<SaleEvent*>;

    SalesManager();
    ~SalesManager() override;

    // The component of the running application; null without one.
    static SalesManager* Find();

    // Follows every change of the remote settings, reads the sales and sets the
    // initialised flag (so the first recomputation saves no profile).
    void Initialise();
    // Rebuilds the lists from "SalesData". The running targeted sale of the profile
    // is restored without a new start; a store-wide sale or segmented offer that is
    // listed again under its hash and name keeps its object and does not start again.
    void ReloadSales();
    // Picks the current sales and the promoted item; ends, starts and requests art
    // for those that changed; a current targeted sale the player's record does not hold
    // starts its run there. Nothing changes while the host's clock reads 0.
    void UpdateCurrentSales();

    SaleEventStoreWide* GetStoreWideSale() const { return m_storeWideSale.Get(); }
    SaleEventTargeted* GetTargetedSale() const { return m_targetedSale.Get(); }
    SaleSegmentedOffer* GetSegmentedOffer() const { return m_segmentedOffer.Get(); }
    SaleItem* GetPromotedSaleItem() const { return m_promotedItem.Get(); }
    SaleSignal& GetSaleStartedSignal() { return m_saleStarted; }
    SaleSignal& GetSaleEndedSignal() { return m_saleEnded; }
    SaleSignal& GetSaleAssetsReadySignal() { return m_saleAssetsReady; }

    const SaleAssets& GetSaleAssets(const SaleEvent& _sale) const;
    // One more reference on the sale's pack kind; the first asks for the art.
    void AcquireSalePack(const SaleEvent& _sale);
    // One fewer; the last unloads the kind's resource pack. A release without a
    // reference is logged and changes nothing.
    void ReleaseSalePack(const SaleEvent& _sale);
    int32_t GetSalePackReferences(uint8_t _kind) const;
    // Enables the kind's content pack and loads its resource pack unless loaded;
    // fires SaleAssetsReady when it is loaded by this call.
    void RequestSaleAssets(SaleEvent& _sale);
    // The resource pack of every current sale is loaded (true without any).
    bool AreSaleAssetsLoaded() const;
    // Asks again for the art of every current sale whose kind has references.
    void RetrySaleAssets();
    // Records a purchase of the product in the current sale of that name; nothing
    // when no current sale has it (it ended during the purchase).
    void OnSaleProductPurchased(const Engine::String& _saleName, const Engine::String& _productId);
    // The first store-wide, then targeted sale of that name; null when none.
    SaleEvent* FindSaleByName(const Engine::String& _name) const;
    // Changes the store products by the current store-wide, targeted and segmented
    // sales, in that order; a product no sale matches keeps its values.
    void ApplySales(InAppPurchase& _purchases) const;

    void Update() override {}
    void Shutdown() override;

private:
    SaleEventTargeted* FindActiveTargetedSale() const;
    // Ends the previous sale and starts the next when they differ; true when they did.
    bool ChangeCurrent(SaleEvent* _previous, SaleEvent* _next);

    Engine::SharedPtr<SaleEventStoreWide> m_storeWideSale;
    Engine::SharedPtr<SaleEventTargeted> m_targetedSale;
    Engine::SharedPtr<SaleSegmentedOffer> m_segmentedOffer;
    Engine::SharedPtr<SaleItem> m_promotedItem;
    std::vector<Engine::SharedPtr<SaleEventStoreWide>> m_storeWideSales;
    std::vector<Engine::SharedPtr<SaleEventTargeted>> m_targetedSales;
    std::vector<Engine::SharedPtr<SaleSegmentedOffer>> m_segmentedOffers;
    SaleSignal m_saleStarted;
    SaleSignal m_saleEnded;
    SaleSignal m_saleAssetsReady;
    std::map<uint8_t, int32_t> m_packReferences;
    // Pack kinds the content list does not name, each told in the log once.
    std::set<uint8_t> m_unlistedPacks;
    std::array<SaleAssets, eSalePack_Count> m_saleAssets;
    bool m_initialised = false;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove
