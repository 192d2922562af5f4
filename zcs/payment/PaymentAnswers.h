#pragma once
#include "zcs/payment/Payment.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/Voucher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace util {
class JSON;
}

namespace zcs::payment {

// Readers of the payment services' answers, callable apart from their requests.
// Each throws util::JSON::JSONException (or zcs::Exception where it says so) for
// a body of another shape.

// The provider catalog: its optional "sendUpdate" flag and its products.
struct ProviderCatalogAnswer {
    std::optional<bool> sendUpdate;
    std::vector<Payment::Product> products;
};
ProviderCatalogAnswer readProviderCatalog(const std::string& _body);

// The wallet's "vouchers": false, with _vouchers untouched, when the body has no
// such array; else _vouchers is cleared and takes each element with a text "id"
// not in _skipped, in order. A bad element throws, keeping those read before it.
bool readVouchers(const std::string& _body, const std::vector<std::string>& _skipped,
                  std::vector<Payment::Voucher>& _vouchers);

// A code verification: SUCCESS with the code's product id, or FAILED.
struct CodeVerification {
    Payment::ErrorCode code = Payment::FAILED;
    std::string productId;
};
CodeVerification readCodeVerification(const std::string& _body);

// A code redemption: SUCCESS or FAILED, and the id of the voucher it gave.
struct CodeRedemption {
    Payment::ErrorCode code = Payment::FAILED;
    std::string voucherId;
};
CodeRedemption readCodeRedemption(const std::string& _body);

// A reward verification: its "result" (required: zcs::Exception without it), the
// reward's id and the seconds until the next one (-1 when not given).
struct RewardVerification {
    std::string result;
    std::string id;
    int32_t nextAvailable = -1;
};
RewardVerification readRewardVerification(const std::string& _body);

// A gift delivery: its "result" (required, as above) and the voucher it gave.
struct GiftDelivery {
    std::string result;
    std::string voucherId;
};
GiftDelivery readGiftDelivery(const std::string& _body);

// The broker's purchase validation: the receipt's state and id and the voucher's
// id, each empty when the answer has none.
struct PurchaseValidation {
    std::string receiptState;
    std::optional<std::string> receiptId;
    std::optional<std::string> voucherId;
};
PurchaseValidation readPurchaseValidation(const util::JSON& _answer);
PurchaseValidation readPurchaseValidation(const std::string& _body);

} // namespace zcs::payment
