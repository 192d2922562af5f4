#pragma once
#include <string>

// What the ad and attribution services ask the device that a desktop does not
// have: an advertising identifier with its tracking switch, and a cellular
// carrier. Each comes from a setting (an environment variable); unset, the
// desktop answers as a device without them.
namespace Kelvane::Platform {

// KELVANE_AD_TRACKING "on" allows tracking; anything else, or unset, keeps it off.
bool IsAdvertisingTrackingEnabled();
// KELVANE_ADVERTISING_ID when it is a UUID text (given in upper case); empty otherwise.
std::string GetAdvertisingIdentifier();
// KELVANE_CARRIER; empty: no cellular provider.
std::string GetCarrierName();

} // namespace Kelvane::Platform
