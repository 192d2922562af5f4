#pragma once
// What the payment service's handles lead to; only the service's sources see inside.
#include "crosslane/Hivelet/HiveletPaymentService.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/Purchase.h"
#include "zcs/payment/Voucher.h"

#include <memory>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// A cell owns its copy; a cell without one reads as empty.
struct PaymentProductCell {
    std::unique_ptr<zcs::Payment::Product> product;
};

struct PaymentPurchaseCell {
    std::unique_ptr<zcs::Payment::Info> purchase;
};

struct PaymentVoucherCopy {
    zcs::Payment::Voucher voucher;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
