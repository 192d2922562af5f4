/*
 * Registers the four guest-bird screen classes and fills the local guest-bird manager's hooks with
 * two static functions of the info screen, so the manager can call them through plain function
 * pointers, with no screen instance in hand.
 */
#include "source/screens/GuestBird/GuestBirdScreens.h"

#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"
#include "source/screens/GuestBird/GuestBirdSummaryScreens.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(GuestBirdInfoScreen);
KELVANE_REGISTER_CLASS(PurchaseGuestBirdTicketScreen);
KELVANE_REGISTER_CLASS(GuestBirdWinScreen);
KELVANE_REGISTER_CLASS(GuestBirdLoseScreen);

void InstallGuestBirdScreens()
{
    LocalGuestBirdManager::ScreenHooks::s_infoPanelIdle = &GuestBirdInfoScreen::IsShownPanelIdle;
    LocalGuestBirdManager::ScreenHooks::s_setShownCounts = &GuestBirdInfoScreen::SetShownCounts;
}

} // namespace Kelvane::Fizzgrove
