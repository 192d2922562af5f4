/*
 * Looks products up in the table handed to Initialise and creates the platform's handler.
 */
#include "source/network/InAppPurchase/PurchaseHandlerBase.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Platform.h"
#include "source/network/InAppPurchase/Platform/PurchaseHandlerHivelet.h"
#include "source/network/InAppPurchase/ProductInfo.h"

namespace Kelvane::Fizzgrove {

// The match is exact and case-sensitive; before Initialise has set the table every id gives null.
ProductInfo* PurchaseHandlerBase::FindProductById(const std::string& _storeId) const
{
    if (m_products == nullptr)
        return nullptr;
    const auto found = m_products->find(_storeId);
    return found != m_products->end() ? found->second : nullptr;
}

ProductInfo* PurchaseHandlerBase::FindProductByIndex(int32_t _index) const
{
    if (m_products == nullptr)
        return nullptr;
    // A linear walk that reads each product, so the table must hold no null pointers.
    for (const auto& [id, product] : *m_products) {
        if (product->m_index == _index)
            return product;
    }
    return nullptr;
}

PurchaseHandlerBase* CreatePurchaseHandler()
{
    const int32_t platform = Engine::Platform::GetPlatform();
    // Platforms 0 and 1 share one handler; the value is checked, not used to choose.
    KELVANE_ASSERT(platform == 0 || platform == 1, "source/network/InAppPurchase/PurchaseHandlerBase.cpp");
    return new PurchaseHandlerHivelet();
}

} // namespace Kelvane::Fizzgrove
