#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// One store product as the shop sees it: the catalogue's gold amount and index,
// and the store's texts and price once the purchase handler has read them. The
// in-app purchase component owns every product and keeps it for its own life.
class ProductInfo : public Engine::Object {
    KELVANE_CLASS(ProductInfo, Object)

public:
    ProductInfo* m_saleProduct = nullptr; // offered in this product's place by a replacement sale; not owned
    int32_t m_salePercent = 0;
    int32_t m_index = 0;
    int32_t m_amount = 0;
    int32_t m_baseAmount = 0;
    int32_t m_priceMilli = 0;
    bool m_hasStoreInfo = false;
    int32_t m_creditStage = 0;
    Engine::String m_name;
    Engine::String m_description;
    Engine::String m_priceText;
    Engine::String m_originalText;
    Engine::String m_originalPriceText;
    Engine::String m_saleName;
    Engine::String m_currencyCode;
    Engine::String m_storeId;

    // The price text's digits, '.' and ',' in their order (no currency sign or space).
    std::string GetPriceDigits() const;
    // GetPriceDigits read as a leading decimal number; 0 without digits.
    float GetPriceNumber() const;
};

} // namespace Kelvane::Fizzgrove
