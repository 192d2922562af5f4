#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/sales/SaleItem.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The sale pack kinds: which art a sale shows (its content pack, resource pack and
// row of the sale art), by the sale's "DLCPack" text.
enum eSalePack : uint8_t {
    eSalePack_General = 0,
    eSalePack_Segment01 = 15,
    eSalePack_Segment06 = 20,
    eSalePack_Count = 24,
};

// A sale of the remote "SalesData" lists: a named, hashed set of sale items with a
// purchase limit, a promotion-popup setting and a pack kind. Sales are read from
// server text: every missing or mistyped key takes its default and no sale is
// rejected. A sale never changes after construction; the player's state (purchases,
// targeted-sale runs) is read from the sales record at each question. "Now" is the
// sales host's server clock.
class SaleEvent : public Engine::Object {
    KELVANE_CLASS(SaleEvent, Object)

public:
    SaleEvent(const Json::Value& _json, bool _untargeted);

    // The content pack holding the art of a sale pack kind; empty outside 0 to 23
    // (15 to 20, the shop segments, share one).
    static std::string GetSalePackName(int32_t _kind);
    // The kind of a "DLCPack" text, compared exactly; 0 for any other.
    static uint8_t SalePackOfText(const Engine::String& _text);

    // Seconds until the sale ends; 0 when it is not running.
    virtual uint32_t GetSecondsLeft() const { return 0; }
    // The end in Unix seconds; 0 when the sale has none.
    virtual uint32_t GetEndTime() const { return 0; }
    // False once an active purchase limit is reached.
    virtual bool IsAvailable() const;

    const Engine::String& GetSaleName() const { return m_saleName; }
    int32_t GetSaleHash() const { return m_saleHash; }
    uint8_t GetSalePack() const { return m_salePack; }
    int32_t GetTextPercent() const { return m_textPercent; }
    int32_t GetPromoPopupType() const { return m_promoPopupType; }
    bool ShowsPromoPopup() const { return m_showPromoPopup; }
    bool IsUntargeted() const { return m_untargeted; }
    const std::vector<Engine::SharedPtr<SaleItem>>& GetSaleItems() const { return m_saleItems; }

    // The first item of type 2; null without one.
    SaleItem* FindPromotedItem() const;
    // Copies the first item that changes the product into _item; false when none does.
    bool FindItemForProduct(const Engine::String& _productId, SaleItem& _item) const;

protected:
    // The sales host's clock; 0 without a host.
    static uint32_t Now();

private:
    int32_t m_promoPopupType = 0;
    uint8_t m_salePack = 0;
    int32_t m_purchaseLimit = 0;
    int32_t m_saleHash = 0;
    int32_t m_textPercent = 0;
    bool m_purchaseLimitActive = false;
    bool m_untargeted;
    bool m_showPromoPopup = true;
    Engine::String m_saleName;
    std::vector<Engine::SharedPtr<SaleItem>> m_saleItems;
};

// A sale for every player between two fixed Unix times.
class SaleEventStoreWide : public SaleEvent {
public:
    explicit SaleEventStoreWide(const Json::Value& _json);

    // Start <= now < end, and the purchase limit.
    bool IsAvailable() const override;
    // End - now inside the window (0 at the end); 0 outside.
    uint32_t GetSecondsLeft() const override;
    uint32_t GetEndTime() const override { return uint32_t(m_endTime); }

private:
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
};

// A sale for a player who meets its conditions. It runs "TotalSeconds" from the
// moment it becomes the player's current targeted sale (the sales record keeps
// which and since when) and, when repeatable, may come back once "UnlimitedTotalSeconds"
// have passed after the end of its first run.
class SaleEventTargeted : public SaleEvent {
public:
    // "Past Level" or "Before Level" against the level reached on the first map.
    class ActivationCondition : public Engine::Object {
    public:
        explicit ActivationCondition(const Json::Value& _json);
        // Any other condition text is never met.
        bool IsMet(uint32_t _levelReached) const;

        int32_t m_conditionValue = 0;
        Engine::String m_condition;
    };

    explicit SaleEventTargeted(const Json::Value& _json);

    // While it runs: inside its run and under its purchase limit. Otherwise: never
    // seen, or repeatable with its cool-down over, and every condition met (at
    // least one).
    bool IsAvailable() const override;
    uint32_t GetSecondsLeft() const override;
    uint32_t GetEndTime() const override;

    int32_t GetTotalSeconds() const { return m_totalSeconds; }

private:
    // The saved start of this sale's run; false when it is not the active targeted sale.
    bool RunStart(uint32_t& _start) const;

    int32_t m_totalSeconds = 0;
    uint32_t m_unlimitedTotalSeconds = 86400;
    bool m_unlimitedTargetedSale = false;
    std::vector<Engine::SharedPtr<ActivationCondition>> m_conditions;
};

// An offer the remote settings give this player's segment: always available while listed.
class SaleSegmentedOffer : public SaleEvent {
public:
    explicit SaleSegmentedOffer(const Json::Value& _json) : SaleEvent(_json, true) {}

    bool IsAvailable() const override { return true; }
};

} // namespace Kelvane::Fizzgrove
