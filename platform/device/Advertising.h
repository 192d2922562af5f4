#pragma once
#include <string>

// What the ad and attribution services ask the device that a desktop does not
// have: an advertising identifier with its tracking switch, and a cellular
// carrier. Each comes from a setting (an environment variable); unset, the
// desktop answers as a device without them.
namespace Kelvane::Platform {

// KELVANE_AD_TRACKING "on" allows tracking; anything else, or unset, keeps it off.
bool IsAdvertisingTrackingEnabled();
// What a device with tracking off answers in place of its identifier.
inline constexpr const char* kZeroAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";

// KELVANE_ADVERTISING_ID when it is a UUID text (given in upper case), or the zero identifier while
// tracking is off; empty when the setting gives none (or not a UUID).
std::string GetAdvertisingIdentifier();
// KELVANE_CARRIER; empty: no cellular provider.
std::string GetCarrierName();

} // namespace Kelvane::Platform
