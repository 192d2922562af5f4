#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ProductWidget;

// One product the gold shop shows, copied from the store product (or the sale product
// offered in its place) when the shop opens. Owned by the shop screen.
struct ShopProductData {
    ProductWidget* m_widget = nullptr; // null while no widget shows it
    int32_t m_sizeRank = 0;            // 0..4: position by gold amount, capped at 4
    int32_t m_salePercent = 0;
    int32_t m_amount = 0;
    int32_t m_baseAmount = 0;
    bool m_onSale = false;
    bool m_isPopular = false;
    bool m_isBestValue = false;
    bool m_amountChanged = false;
    bool m_hasSaleProduct = false;
    Engine::String m_priceText;
    Engine::String m_basePriceText;
    Engine::String m_productId; // reported by the widget and bought
};

} // namespace Kelvane::Fizzgrove
