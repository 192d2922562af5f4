#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ProductInfo;

// What the purchase component reports to the client analytics, which sits above it.
// The analytics library sets s_analytics as the program starts; without it (a
// program that leaves the analytics out) nothing is reported.
class IPurchaseAnalyticsCB {
public:
    static IPurchaseAnalyticsCB* (*s_analytics)();
    static IPurchaseAnalyticsCB* Get() { return s_analytics != nullptr ? s_analytics() : nullptr; }

    virtual ~IPurchaseAnalyticsCB() = default;

    // The shop element the current store purchase was started from.
    virtual void SetPurchaseOrigin(const Engine::String& _origin) = 0;
    // "iap_failed" for a non-zero code, else "iap_made" at stage 0 and "iap_confirmed" at stage 1.
    virtual void IapEvent(const ProductInfo& _product, int32_t _stage, int32_t _code,
                          const Engine::String& _receipt) = 0;
};

} // namespace Kelvane::Fizzgrove
