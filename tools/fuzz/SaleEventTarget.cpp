/*
 * Builds three kinds of sale from the same JSON text and puts the same questions to each through
 * the SaleEvent base. The shared pointers in the array own the sales until the call ends. The only
 * answer judged is the sale pack, which must lie inside its enum; the other calls just have to get
 * through whatever the text set up.
 */
#include "engine/Core/SharedPtr.h"
#include "engine/IO/FileUtils.h"
#include "source/sales/SaleEvent.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Tools {

int FuzzSaleEvent(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    Json::Value root;
    std::string error;
    // Unlike a check for an object root, this lets arrays and bare values through, so the sale
    // constructors meet those as well.
    if (!Engine::FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, false, root, error))
        return 0;
    // Each kind of sale over the text, asked what the sale screens ask.
    const Engine::SharedPtr<SaleEvent> sales[] = {Engine::SharedPtr<SaleEvent>(new SaleEventStoreWide(root)),
                                                  Engine::SharedPtr<SaleEvent>(new SaleEventTargeted(root)),
                                                  Engine::SharedPtr<SaleEvent>(new SaleSegmentedOffer(root))};
    for (const Engine::SharedPtr<SaleEvent>& sale : sales) {
        // Checked ahead of GetSalePackName, which is given the same value.
        if (sale->GetSalePack() >= eSalePack_Count)
            FuzzFinding();
        SaleEvent::GetSalePackName(sale->GetSalePack());
        sale->GetSecondsLeft();
        sale->IsAvailable();
        sale->FindPromotedItem();
        // A new item for each sale, so nothing filled in by the previous lookup carries over.
        SaleItem item(sale.Get());
        sale->FindItemForProduct("gold_pack_1", item);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> SaleEventSeeds()
{
    const std::string sale =
        R"({"SaleName":"Spring","SaleHash":77,"DLCPack":"Easter","TextPercent":50,"PromoPopupType":1,)"
        R"("ShowPromoPopup":true,"SalePurchaseLimit":2,"SalePurchaseLimitActive":true,)"
        R"("StartUnixTimeStamp":1700000000,"EndUnixTimeStamp":1900000000,"TotalSeconds":3600,)"
        R"("Conditions":[{"Condition":1,"ConditionValue":20}],"UnlimitedTargetedSale":false,)"
        R"("SaleItems":[{"Type":2,"IncreasedCoins":120,"TextPercent":20,"ShowOnGoldPurchaseScreen":true,)"
        R"("BonusItems":[{"Type":1,"Amount":3}]}]})";
    return {std::vector<uint8_t>(sale.begin(), sale.end())};
}

} // namespace Kelvane::Tools
