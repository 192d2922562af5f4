/*
 * Stores the link status and emits a change last, so a listener that reads or sets the status
 * meets updated fields.
 */
#include "crosslane/ConnectivityService.h"

namespace Kelvane::Crosslane_Legacy {

void ConnectivityService::SetStatus(ConnectionStatus _status)
{
    m_status = _status;
    if (_status == m_reportedStatus)
        return;
    const ConnectionStatus previous = m_reportedStatus;
    m_reportedStatus = _status;
    onStatusChanged.Emit(previous, _status);
}

} // namespace Kelvane::Crosslane_Legacy
