#pragma once
#include "engine/Signals/Signal.h"
#include "source/TQNUsers/Save/PendingEventReward.h"

#include <vector>

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;
class MapDescriptionLevel;

// What the tower map hands the popups it opens through the router by class name: the
// level info, the grand prize and the chest reward popups implement these.
class ITowerLevelPopup {
public:
    virtual ~ITowerLevelPopup() = default;
    virtual void SetLevel(MapDescriptionLevel* _level) = 0;
    // The level shown; null before SetLevel.
    virtual MapDescriptionLevel* GetLevel() const = 0;
};

class ITowerPrizePopup {
public:
    virtual ~ITowerPrizePopup() = default;
    // The prize's tiers, borrowed from the running event.
    virtual void SetRewards(const std::vector<ICollectionRewardTier*>& _tiers) = 0;
    virtual void SetHardMode(bool _hard) = 0;
};

class IRewardListPopup {
public:
    virtual ~IRewardListPopup() = default;
    // Rewards already credited, to be shown one after the other.
    virtual void SetRewards(const std::vector<PendingEventReward>& _rewards) = 0;
    // Emitted when the player closes the popup.
    virtual Crosslane_Legacy::Signal0& GetClosedSignal() = 0;
};

} // namespace Kelvane::Fizzgrove
