#pragma once
#include "zcs/ads/AdsSdk.h"
#include "zcs/ads/View.h"
#include "zcs/core/Timer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zcs::ads {

// The ad view of a native ad-network adapter: reads the adapter's name and configuration from
// the ad's "sdkConfig", loads it through its adapter host and reports the adapter's answers as
// view states. A load that gets no answer within 60 s is poked once; the adapter then reports
// readiness (or its failure) itself. Host thread only.
class AdsSdkView : public View, private AdsSdk::Listener {
public:
    static constexpr int32_t kWatchdogSeconds = 60;

    explicit AdsSdkView(ViewListener* _listener);
    ~AdsSdkView() override;

    // "type" "otherSDK", "adType" "interstitial" or "banner", and an "sdkConfig".
    static bool canShow(const Fields& _fields);

    void load(const Fields& _fields) override;
    // False without an adapter, without a ready ad or while visible.
    bool show(const std::string& _placement) override;
    // Banners only: false for interstitials and rewarded ads.
    bool hide(const std::string& _placement) override;
    bool isShown() override { return visible; }
    void reset() override;
    bool isLoading() override { return loading; }
    bool isReady() override { return ready; }

    uint32_t getAdKind() const { return adKind; }
    const std::string& getSdkName() const { return sdkName; }
    const std::string& getSdkConfig() const { return sdkConfig; }

private:
    void onAdReady(AdsSdk* _sdk, bool _ready) override;
    void onAdShown(AdsSdk* _sdk) override;
    void onAdError(AdsSdk* _sdk, int32_t _code, const std::string& _message) override;
    void onAdHidden(AdsSdk* _sdk, bool _completed) override;
    void onClick(AdsSdk* _sdk) override;
    void onAdSizeChanged(AdsSdk* _sdk, int32_t _width, int32_t _height) override;
    // Reads "sdkConfig"; false when it is an empty list (the load has failed).
    bool readSdkConfig(const std::string& _text, const Fields& _fields);

    bool ready = false;
    bool adShown = false;
    bool loading = false;
    bool visible = false;
    bool finished = false;
    bool rewardable = false;
    std::string sdkName;
    std::string sdkConfig;
    std::string adId;
    std::string linkId;
    std::unique_ptr<AdsSdk> sdk;
    uint32_t adKind = 0;
    zcs::Timer watchdog;
};

} // namespace zcs::ads
