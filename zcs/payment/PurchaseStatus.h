#pragma once
#include <cstdint>

namespace zcs::payment {

// Where a purchase stands, for a transaction and for the reports of it.
enum PurchaseStatus : int32_t {
    PURCHASE_SUCCEEDED = 0, // bought, and validation accepted it
    PURCHASE_FAILED = 1,    // failed in the store, or validation refused it
    PURCHASE_CANCELED = 2,  // the user cancelled it
    PURCHASE_PENDING = 3,   // the store has not decided yet
    PURCHASE_RESTORED = 4,  // the store reported it as restored
    PURCHASE_WAITING = 5,   // bought; validation will be tried again
    PURCHASE_EXPIRED = 6,   // validation says it expired
    PURCHASE_REFUNDED = 7,  // validation says it was cancelled
};

// "PURCHASE_SUCCEEDED" and so on; "PURCHASE_UNDEFINED" for any other value.
const char* purchaseStatusToString(int32_t _status);

// A purchase handler's verdict.
enum TransactionStatus : int32_t {
    TRANSACTION_VALID = 0,     // reported PURCHASE_SUCCEEDED
    TRANSACTION_INVALID = 1,   // reported PURCHASE_FAILED
    TRANSACTION_DEFERRED = 2,  // reported PURCHASE_WAITING, validated again 30 seconds later
    TRANSACTION_EXPIRED = 3,   // reported PURCHASE_EXPIRED
    TRANSACTION_CANCELLED = 4, // reported PURCHASE_REFUNDED
};

} // namespace zcs::payment
