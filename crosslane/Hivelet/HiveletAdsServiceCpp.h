#pragma once
#include "crosslane/Hivelet/HiveletAdsService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zcs {
class Ads;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The ads service over the cloud client's ads facade, made in Initialise from the platform's
// identity. Without the facade every call answers false (GetState 4); a facade exception is
// logged and answered the same way, never thrown on.
class HiveletAdsServiceCpp : public HiveletAdsService {
    KELVANE_SERVICE(HiveletAdsServiceCpp, HiveletAdsService)

public:
    HiveletAdsServiceCpp();
    ~HiveletAdsServiceCpp() override;

    bool Initialise() override;
    void Destroy() override;
    bool LoadPlacement(const std::string& _placement, bool _customRenderer) override;
    bool SetPlacementRect(const std::string& _placement, int32_t _x, int32_t _y, int32_t _width,
                          int32_t _height) override;
    bool StartSession() override;
    bool Show(const std::string& _placement) override;
    bool Hide(const std::string& _placement) override;
    bool SetCustomParameters(const Pairs& _parameters) override;
    bool HandleClick(const std::string& _placement) override;
    bool TrackEvent(const std::string& _placement, int32_t _eventType) override;
    bool TrackEvent(const std::string& _placement, int32_t _eventType, const char* _id) override;
    bool SetPlacementRect(const std::string& _placement, float _x, float _y, float _width, float _height) override;
    bool SetCustomParameters(const std::string& _placement, const Pairs& _parameters) override;
    int32_t GetState(const std::string& _placement) override;

    // The facade, null without one; for the game's tests.
    zcs::Ads* GetAds() const { return m_Ads.get(); }

private:
    void OnStateChanged(const std::string& _placement, int32_t _state);
    void OnRewardResult(const std::string& _placement, int32_t _result, const std::string& _data);
    bool RenderContent(const std::string& _placement, const std::string& _mimeType, const std::vector<uint8_t>& _content);

    std::unique_ptr<zcs::Ads> m_Ads;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
