#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ProductInfo;

// How a purchase handler reports store results. The stage is 0 for a purchase made
// on the device, 1 for a confirmed one; a result without a product is ignored.
class PurchaseDelegate {
public:
    virtual ~PurchaseDelegate() = default;

    virtual void OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) = 0;
    virtual void OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code,
                                  const Engine::String& _message) = 0;
    virtual void OnPurchaseUpdated(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) = 0;
    virtual void OnPurchaseError(ProductInfo* _product, int32_t _stage, int32_t _code,
                                 const Engine::String& _message) = 0;
    virtual void OnDonationReceived(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) = 0;
    virtual void OnPurchaseCancelled() = 0;
};

} // namespace Kelvane::Fizzgrove
