#pragma once

namespace zcs {

// The payment service of the cloud client. The values it hands out are nested in
// it: catalog products and their subscription periods, and the purchase reports.
class Payment {
public:
    class Product;
    struct SubscriptionPeriod;
    class Info;
};

} // namespace zcs
