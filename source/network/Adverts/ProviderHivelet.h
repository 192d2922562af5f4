#pragma once
#include "engine/Adverts/Provider.h"
#include "engine/Collections/Map.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <set>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {
class HiveletAdsService;
struct AdStateEvent;
struct AdContentEvent;
struct AdRewardEvent;
} // namespace Kelvane::Crosslane_Legacy::Hivelet

namespace Kelvane::Engine::Adverts {

// The backend's adverts through the network kit's ads service and its named
// placements. It keeps a ready flag per placement for the screens, is loaded
// when its requested placement is reported ready, fails on any failure report
// or after a minute of loading, and turns the service's hidden and reward
// reports into the ad manager's ad-finished and incentivised reward channels.
// An advert it showed ends with one ad-finished report: hidden, or failed on
// screen; a news feed's page comes and goes inside its screen and finishes none.
class ProviderHivelet : public ThirdPartyExtensionProvider {
    KELVANE_CLASS(ProviderHivelet, ThirdPartyExtensionProvider)

public:
    static constexpr float kLoadingTimeOutMs = 60000.0f;
    // The largest cross-promotion archive kept; larger content is dropped.
    static constexpr uint32_t kMaxPromoContentBytes = 16u * 1024u * 1024u;

    // Looks the ads service up in the kit's registry; without one nothing is shown or loaded.
    ProviderHivelet();
    ~ProviderHivelet() override;

    // The provider created last; null when none lives.
    static ProviderHivelet* GetInstance();

    bool SupportsAdType(int32_t _kind) override { return _kind == 1; }
    void RequestAd(int32_t _kind) override;
    void ShowDefault() override;
    void Show() override;
    // Each read while loading counts the time-out down by one frame.
    int32_t GetState() override;

    // The interstitial's flag is cleared before it is shown, even if showing fails. False when
    // the service did not show it: no ad-finished report follows then.
    bool ShowPlacement(const std::string& _placement);
    void HidePlacement(const std::string& _placement);
    bool IsPlacementReady(int32_t _adType) const;
    // The placement whose readiness makes this provider loaded; asks the service to load it.
    void SetRequestedPlacement(const std::string& _placement);
    const std::string& GetRequestedPlacement() const { return m_requestedPlacement; }
    void LoadPlacement(const std::string& _placement);
    // The frame in fractions of the screen size.
    void SetPlacementFrame(const std::string& _placement, float _x, float _y, float _width, float _height);

    // Where the cross-promotion archive goes on a store platform.
    static std::string GetPromoArchivePath(int32_t _platform);

private:
    void OnStateChanged(Crosslane_Legacy::Hivelet::AdStateEvent& _event);
    // True when the advert is on its way to the screen; its end is then reported once.
    bool StartShowing(const std::string& _placement);
    // The advert's end: one ad-finished report, unless it ended inside its own show call.
    void EndShowing(const std::string& _placement);
    void OnShown(bool _shown, const std::string& _placement);
    void OnHidden(bool _hidden, const std::string& _placement);
    void OnReward(Crosslane_Legacy::Hivelet::AdRewardEvent& _event);
    void OnContent(Crosslane_Legacy::Hivelet::AdContentEvent& _event);

    Crosslane_Legacy::Hivelet::HiveletAdsService* m_ads = nullptr;
    float m_timeOutMs = kLoadingTimeOutMs;
    Map<String, bool> m_placements;
    std::string m_requestedPlacement;
    // Adverts shown (news feeds aside) whose end has not been reported yet, and those of them
    // reported on screen, which end with a hide; the others may end failed.
    std::set<std::string> m_showing;
    std::set<std::string> m_onScreen;
    // The placement whose show call runs.
    std::string m_showCall;
};

} // namespace Kelvane::Engine::Adverts
