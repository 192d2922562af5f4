#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// A placement became ready (3) or not ready (4).
struct AdStateEvent {
    int32_t state = 4;
    std::string placement;
};

// Content of a placement the game draws itself; data is valid only during the emission.
struct AdContentEvent {
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    std::string placement;
    std::string mimeType;
};

// A reward result of a placement: 0 not earned, 1 earned, 2 confirmed, 3 not confirmed.
struct AdRewardEvent {
    int32_t result = 0;
    std::string placement;
    std::string data;
};

// The kit's door to the cloud ads: declares placements, shows and hides them and reports host-drawn
// clicks and impressions; what comes back arrives on the five signals. Main thread only.
class HiveletAdsService : public Service {
    KELVANE_SERVICE(HiveletAdsService, Service)

public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    static constexpr int32_t kTrackPlacementAvailable = 2;

    virtual bool Initialise() = 0;
    virtual void Destroy() = 0;
    virtual bool LoadPlacement(const std::string& _placement, bool _customRenderer) = 0;
    virtual bool SetPlacementRect(const std::string& _placement, int32_t _x, int32_t _y, int32_t _width,
                                  int32_t _height) = 0;
    virtual bool StartSession() = 0;
    virtual bool Show(const std::string& _placement) = 0;
    virtual bool Hide(const std::string& _placement) = 0;
    virtual bool SetCustomParameters(const Pairs& _parameters) = 0;
    virtual bool HandleClick(const std::string& _placement) = 0;
    virtual bool TrackEvent(const std::string& _placement, int32_t _eventType) = 0;
    virtual bool TrackEvent(const std::string& _placement, int32_t _eventType, const char* _id) = 0;
    virtual bool SetPlacementRect(const std::string& _placement, float _x, float _y, float _width, float _height) = 0;
    virtual bool SetCustomParameters(const std::string& _placement, const Pairs& _parameters) = 0;
    virtual int32_t GetState(const std::string& _placement) = 0;

    Signal<AdStateEvent&> m_AdStateChanged;
    Signal<AdContentEvent&> m_AdContentReceived;
    Signal2<bool, const std::string&> m_AdShown;
    Signal2<bool, const std::string&> m_AdHidden;
    Signal<AdRewardEvent&> m_RewardResult;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
