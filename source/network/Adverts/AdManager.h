#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/EventChannel.h"
#include "source/network/Adverts/LocalRewardedProvider.h"

#include <cstdint>

namespace Kelvane::Engine::Adverts {

// The application component that keeps adverts ready and shows them. It knows
// which placements are loaded (none until the advert backend marks one), owns the
// channel fired when an advert has closed, and shows rewarded adverts through its
// local provider, whose result codes it reports once a frame on the result
// channel: 0 ended without a reward, 1 reward earned, 2 grant it and clear the
// mark, 3 grant it.
class AdManager : public AppComponent {
    KELVANE_CLASS(AdManager, AppComponent)

public:
    AdManager();
    ~AdManager() override;

    // The manager created last; null when none lives.
    static AdManager* GetInstance();
    // Fired with the closing advert's provider (null for none) when an advert
    // has closed; null when no manager lives.
    static EventChannel1P<Object*>* GetAdFinishedChannel();

    // Fired with each rewarded advert's result code (0 to 3); null when no manager lives.
    static EventChannel1P<int32_t>* GetAdResultChannel();

    // False while adverts are off or no provider is ready.
    bool IsAdAvailable() const { return !m_advertsOff && m_rewarded.IsReady(); }
    // False when adverts are off or the provider is not ready; else the rewarded
    // advert plays and its results follow on the result channel.
    bool ShowRewardedAd();
    // The remote "adSettings"."adsOff", set by the application.
    void SetAdvertsOff(bool _off) { m_advertsOff = _off; }
    LocalRewardedProvider& GetRewardedProvider() { return m_rewarded; }
    // Reports the next due result; codes outside 0-3 are logged and dropped.
    void Update() override;

    // Whether the placement of that advert type has an advert loaded.
    bool IsPlacementReady(int32_t _adType) const;
    // The advert backend's report that a placement was loaded or used up.
    void SetPlacementReady(int32_t _adType, bool _ready);

private:
    static constexpr int32_t kPlacementCount = 12;

    bool m_ready[kPlacementCount] = {};
    bool m_advertsOff = false;
    LocalRewardedProvider m_rewarded;
};

} // namespace Kelvane::Engine::Adverts
