#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;

// What the map's popup choice reads of the screens and components above the map: the
// application sets it on the tutorial logic at start-up. Without one the checks that
// need it do not fire and no level quit is seen.
class IMapPopupHost {
public:
    virtual ~IMapPopupHost() = default;
    // The device-targeted offer is open to this device and this profile.
    virtual bool IsDeviceOfferAvailable() = 0;
    // Reads and clears the offer's show-pending flag (set when the player takes the offer
    // on the landing screen).
    virtual bool TakeDeviceOfferPending() = 0;
    // Reads and clears the level screen's quit flag (the player confirmed quitting a level).
    virtual bool TakeLevelQuit() = 0;
    // The level screen's last result: 1 won, 2 lost; 0 before any level or without the screen.
    virtual int32_t GetLastLevelResult() = 0;
    // Reads and clears the title screen's flag, set each time it builds its page.
    virtual bool TakeSignInPageShown() = 0;
    // The level's gold star score from its details; false when they do not load.
    virtual bool GetGoldScore(const MapDescriptionLevel& _level, uint32_t& _score) = 0;
    // The sale popup due now: 25 the promotion, 26 the bundle, 0 none.
    virtual int32_t CheckSalePopup() = 0;
};

} // namespace Kelvane::Fizzgrove
