/*
 * Makes sign-in and log-out repeatable by checking m_isInitialised before calling Initialise or
 * Destroy.
 */
#include "crosslane/Hivelet/Mailbox.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

void Mailbox::InitialiseIfNeeded()
{
    if (!m_isInitialised)
        Initialise();
}

void Mailbox::DestroyIfInitialised()
{
    if (m_isInitialised)
        Destroy();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
