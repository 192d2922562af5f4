#pragma once
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Tells its listeners that the player bought a product the store itself promoted.
// The payment service makes one with each cloud payment and feeds it from that cloud
// payment's own initialisation, so it hears of promoted purchases from the start and
// never takes the purchase updates away from the payment service. Main thread only.
class PromotedInAppPurchaseService {
public:
    enum State : int32_t {
        Created = 0,
        Initialised = 1,         // the cloud payment reported its initialisation done
        PurchaseArrived = 2,     // a store-promoted purchase arrived; the message holds its text
        InitialisationFailed = 4 // the cloud payment reported its initialisation failed
    };

    PromotedInAppPurchaseService() = default;
    virtual ~PromotedInAppPurchaseService() = default;
    PromotedInAppPurchaseService(const PromotedInAppPurchaseService&) = delete;
    PromotedInAppPurchaseService& operator=(const PromotedInAppPurchaseService&) = delete;

    // What the cloud payment reports.
    void OnInitialised() { m_state = Initialised; }
    void OnInitialisationFailed() { m_state = InitialisationFailed; }
    // Keeps the text (the product is not kept), then fires; a listener may delete this service.
    void OnPromotedPurchase(const std::string& _text);

    int32_t GetState() const { return m_state; }
    const std::string& GetMessage() const { return m_message; }

    // Fires for each promoted purchase; read the state and the message then.
    Signal0 PromotedPurchaseSignal;

private:
    std::string m_message;
    int32_t m_state = Created;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
