#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// What the sales remember about the player: the targeted sale running and since
// when, the targeted sales seen (with the end of their first run), and per sale
// the purchases made and whether its promotion popup was shown. Saved under
// "SalesSaveData" of the profile. The running targeted sale follows the sales
// manager's start and end signals, so the record is made after the manager.
class SaleEvent;

class SalesSaveData : public ISaveComponent, public Crosslane_Legacy::SignalListener {
public:
    // Listens to the sales manager of the running application, when there is one.
    SalesSaveData();
    SalesSaveData(const SalesSaveData&) = delete;
    SalesSaveData& operator=(const SalesSaveData&) = delete;

    // The purchases of one sale: purchase times per product id.
    class SaleEventPurchaseData : public ISaveComponent {
    public:
        int32_t saleHash = 0;
        bool promoScreenShown = false;
        std::map<Engine::String, std::vector<uint32_t>> purchases;

        void Reset() override;
        void WriteJson(Json::Value& _json) const override;
        // Products keep only non-zero times, each once; an empty id or list is dropped.
        void ReadJson(const Json::Value& _json) override;
        // The flag or-ed, the purchase times united.
        void MergeJson(const Json::Value& _other) override;
    };

    // A targeted sale other than the active one becomes active from now (the sales
    // clock); its end is stamped as seen unless it was seen before.
    void OnSaleStarted(SaleEvent* _sale);
    // A targeted sale's end leaves no active targeted sale.
    void OnSaleEnded(SaleEvent* _sale);

    int32_t GetActiveTargetedSale() const { return m_activeTargetedSale; }
    int32_t GetActiveTargetedSaleStartTimeStamp() const { return m_activeTargetedSaleStart; }
    const std::map<int32_t, uint32_t>& GetTargetedSalesSeen() const { return m_targetedSalesSeen; }

    // Appends now to the product's purchases of the sale, making the records needed.
    void RecordSalePurchase(int32_t _saleHash, const Engine::String& _productId);
    // The purchases of the sale over all its products; 0 without a record.
    uint32_t GetSalePurchaseCount(int32_t _saleHash) const;
    bool WasPromoScreenShown(int32_t _saleHash) const;
    void SetPromoScreenShown(int32_t _saleHash);

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value& _other) override;

private:
    SaleEventPurchaseData& PurchaseRecord(int32_t _saleHash);

    int32_t m_activeTargetedSale = 0;
    int32_t m_activeTargetedSaleStart = 0;
    std::map<int32_t, uint32_t> m_targetedSalesSeen;
    std::map<int32_t, std::shared_ptr<SaleEventPurchaseData>> m_purchases;
};

} // namespace Kelvane::Fizzgrove
