#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

void PromotedInAppPurchaseService::OnPromotedPurchase(const std::string& _text)
{
    m_message = _text;
    m_state = PurchaseArrived;
    // Last: a listener may delete this service.
    PromotedPurchaseSignal.Emit();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
