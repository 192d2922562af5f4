#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// Carries the gifting actions to the screens that show them: each signal fires
// when the player has done that action towards a friend, with the friend's id and
// the time (seconds since the epoch) until which it stays done. The profile's
// GiftingPreferences keeps the times; this only tells. One in the kit's registry.
class GiftingService : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(GiftingService, Service)

public:
    Crosslane_Legacy::Signal2<const std::string&, uint32_t> onGiftSent;
    Crosslane_Legacy::Signal2<const std::string&, uint32_t> onInviteSent;
    Crosslane_Legacy::Signal2<const std::string&, uint32_t> onGateRequestSent;
    Crosslane_Legacy::Signal2<const std::string&, uint32_t> onLifeRequestSent;
};

} // namespace Kelvane::Fizzgrove
