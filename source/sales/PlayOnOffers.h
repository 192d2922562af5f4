#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/SignalListener.h"
#include "source/sales/PlayOnOffer.h"

#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// What the offers read of the running level and the player; the level's layer sets
// it at start-up. Without one no level runs: the first offer of a list applies.
class IPlayOnLevelCB {
public:
    virtual ~IPlayOnLevelCB() = default;
    virtual int32_t GetBubblesPopped() = 0;
    // The spawn logic's pop counter (its counter 2); 0 when the level has none.
    virtual int32_t GetPopTarget() = 0;
    // The running level's loss count and whether a continue was bought on it.
    virtual int32_t GetLossCount() = 0;
    virtual bool IsOfferBought() = 0;
    // Marks the running level's record and saves the profile.
    virtual void MarkOfferBought() = 0;
    // Video continues watched today (a new day starts again at 0).
    virtual int32_t GetVideoContinuesToday() = 0;
};

// The continue offers of the remote object "play_on_offers", with their defaults,
// and the choice among them for the running level. Read when first used and again
// whenever the remote settings change. Main thread only.
class PlayOnOffers : public Crosslane_Legacy::SignalListener {
public:
    // The video offers' rewarded-video ad type ("RewardVideo.PlayOnOffer").
    static constexpr int32_t kVideoAdType = 10;
    static constexpr float kEarlyOfferRatio = 0.5f;

    static inline IPlayOnLevelCB* s_level = nullptr;

    static PlayOnOffers& GetInstance();

    // The first that applies: the video offer (when _allowVideo) while today's video
    // continues are below the daily limit; the early offer while fewer than half the
    // pop target was popped; the last offer once a continue was bought on the level;
    // else the offer at the level's loss count, the last one past the end.
    Engine::SharedPtr<PlayOnOffer> GetBubbleOffer(bool _allowVideo) const;
    Engine::SharedPtr<PlayOnOffer> GetTimeOffer(bool _allowVideo) const;
    Engine::SharedPtr<PlayOnOffer> GetInfiniteLevelOffer() const { return m_infiniteLevelOffer; }
    int32_t GetVideoOfferDailyLimit() const { return m_videoOfferDailyLimit; }
    // A continue was bought on the running level: its last offer applies from now on.
    void MarkOfferBoughtOnLevel();

    // Back to the defaults, then the settings' "play_on_offers" object read over them.
    void ParseRemoteSettings(const Json::Value& _settings);
    // The same with the remote settings service's tree (the defaults without one).
    void ParseRemoteSettings();

private:
    PlayOnOffers();
    void ResetToDefaults();
    // Listens to the remote settings service present now, once.
    void FollowRemoteSettings();
    Engine::SharedPtr<PlayOnOffer> Choose(const std::vector<Engine::SharedPtr<PlayOnOffer>>& _offers,
                                          const Engine::SharedPtr<PlayOnOffer>& _early,
                                          const Engine::SharedPtr<PlayOnOffer>& _video, bool _allowVideo) const;

    std::vector<Engine::SharedPtr<PlayOnOffer>> m_bubbleOffers;
    std::vector<Engine::SharedPtr<PlayOnOffer>> m_timeOffers;
    Engine::SharedPtr<PlayOnOffer> m_earlyBubbleOffer;
    Engine::SharedPtr<PlayOnOffer> m_earlyTimeOffer;
    Engine::SharedPtr<PlayOnOffer> m_infiniteLevelOffer;
    Engine::SharedPtr<PlayOnOffer> m_videoBubbleOffer;
    Engine::SharedPtr<PlayOnOffer> m_videoTimeOffer;
    int32_t m_videoOfferDailyLimit = 1;
    const void* m_followed = nullptr;
};

} // namespace Kelvane::Fizzgrove
