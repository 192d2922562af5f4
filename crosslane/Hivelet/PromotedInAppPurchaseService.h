#pragma once
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zcs {
class Payment;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Tells its listeners that the player bought a product the store itself promoted.
// Made and started by the payment service over its cloud payment, which it uses
// only in Start and does not own. Main thread only.
class PromotedInAppPurchaseService {
public:
    enum State : int32_t {
        Created = 0,
        Initialised = 1,         // the cloud payment reported its initialisation done
        PurchaseArrived = 2,     // a store-promoted purchase arrived; the message holds its text
        InitialisationFailed = 4 // the cloud payment reported its initialisation failed
    };

    explicit PromotedInAppPurchaseService(zcs::Payment* _payment);
    virtual ~PromotedInAppPurchaseService();
    PromotedInAppPurchaseService(const PromotedInAppPurchaseService&) = delete;
    PromotedInAppPurchaseService& operator=(const PromotedInAppPurchaseService&) = delete;

    // Initialises the cloud payment with this service's callbacks. While another
    // initialisation of it runs the cloud payment answers busy and keeps the
    // earlier callbacks; the answer is not examined.
    void Start();

    int32_t GetState() const { return m_state; }
    const std::string& GetMessage() const { return m_message; }

    // Fires for each promoted purchase; read the state and the message then.
    Signal0 PromotedPurchaseSignal;

private:
    zcs::Payment* m_payment;
    std::string m_message;
    int32_t m_state = Created;
    // Callbacks that outlive this service find it gone through this token.
    std::shared_ptr<PromotedInAppPurchaseService*> m_self;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
