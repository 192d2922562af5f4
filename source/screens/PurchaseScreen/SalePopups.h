#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The sale popup the world map offers by itself: for the current store-wide sale, else the
// targeted one, when its "ShowPromoPopup" is on, nothing of it was bought, its popup was never
// shown to this profile, its art is in and the shop can sell. 26 (the bundle popup) for a popup type 2 sale with a promoted
// item, 25 (the promotion popup) otherwise; 0 for none.
int32_t CheckSalePopup();
// Shows the popup CheckSalePopup picks; the HUD runs it as the map is entered.
void ShowDueSalePopup();
// False while the sale popup of that class name has no sale to show (before the backend's clock
// and settings are in, every sale popup waits); true for any other screen.
bool HasSaleToShow(const char* _screenClass);

} // namespace Kelvane::Fizzgrove
