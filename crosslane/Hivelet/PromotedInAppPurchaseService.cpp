#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"

#include "zcs/payment/Payment.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/Purchase.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

PromotedInAppPurchaseService::PromotedInAppPurchaseService(zcs::Payment* _payment)
    : m_payment(_payment)
    , m_self(std::make_shared<PromotedInAppPurchaseService*>(this))
{
}

PromotedInAppPurchaseService::~PromotedInAppPurchaseService() = default;

void PromotedInAppPurchaseService::Start()
{
    const std::weak_ptr<PromotedInAppPurchaseService*> self = m_self;
    m_payment->initialize(
        [self](const std::string&) {
            if (const auto service = self.lock())
                (*service)->m_state = Initialised;
        },
        [self](zcs::Payment::ErrorCode, const std::string&) {
            if (const auto service = self.lock())
                (*service)->m_state = InitialisationFailed;
        },
        // Purchase updates are the payment service's to report.
        [](const zcs::Payment::Info&) {},
        [self](const zcs::Payment::Product&, const std::string& _text) {
            const auto service = self.lock();
            if (!service)
                return;
            (*service)->m_message = _text;
            (*service)->m_state = PurchaseArrived;
            // Last: a listener may delete this service.
            (*service)->PromotedPurchaseSignal.Emit();
        });
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
