/*
 * Gives each purchase status number its name as a string literal, which callers can keep without
 * copying or freeing.
 */
#include "zcs/payment/PurchaseStatus.h"

namespace zcs::payment {

const char* purchaseStatusToString(int32_t _status)
{
    // Takes a plain integer, so a number outside the enum, such as 8 or -1, is accepted and ends
    // in the default.
    switch (_status) {
    case PURCHASE_SUCCEEDED:
        return "PURCHASE_SUCCEEDED";
    case PURCHASE_FAILED:
        return "PURCHASE_FAILED";
    case PURCHASE_CANCELED:
        return "PURCHASE_CANCELED";
    case PURCHASE_PENDING:
        return "PURCHASE_PENDING";
    case PURCHASE_RESTORED:
        return "PURCHASE_RESTORED";
    case PURCHASE_WAITING:
        return "PURCHASE_WAITING";
    case PURCHASE_EXPIRED:
        return "PURCHASE_EXPIRED";
    case PURCHASE_REFUNDED:
        return "PURCHASE_REFUNDED";
    default:
        return "PURCHASE_UNDEFINED";
    }
}

} // namespace zcs::payment
