/*
 * Keeps the constructor's backend and texts, and starts an initialisation with them unless one
 * runs or has succeeded.
 */
#include "crosslane/Hivelet/HiveletPaymentService.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

HiveletPaymentService::HiveletPaymentService(int32_t _catalogBackend, const std::string& _applicationId,
                                             const std::string& _secondText)
    : m_catalogBackend(_catalogBackend)
    , m_applicationId(_applicationId)
    , m_secondText(_secondText)
{
}

void HiveletPaymentService::Start()
{
    if (IsInitialising() || IsInitialised())
        return;
    // Raised before the call because the outcome callbacks assert it, and lowered on refusal so
    // that a later Start can try again.
    SetInitialising(true);
    if (Initialise(m_catalogBackend, m_applicationId, m_secondText) != PaymentCallResult::Started)
        SetInitialising(false);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
