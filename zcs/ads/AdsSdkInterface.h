#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zcs::ads {

// Where an ad-network adapter reports; the adapter host's delegate. Main thread.
class AdsSdkInterfaceDelegate {
public:
    virtual void onAdReady(bool _ready) = 0;
    // The code's name from the ads error table stands for the message.
    virtual void onAdError(int32_t _code) = 0;
    virtual void onAdError(int32_t _code, const std::string& _message) = 0;
    virtual void onAdShown() = 0;
    // Completed: the ad ran to its end, which earns a reward.
    virtual void onAdHidden(bool _completed) = 0;
    virtual void onClick() = 0;
    virtual void onAdSizeChanged(int32_t _width, int32_t _height) = 0;

protected:
    ~AdsSdkInterfaceDelegate() = default;
};

// One ad network's adapter, driven by the adapter host on the main thread. The delegate is not
// owned; setting none stops every report.
class AdsSdkInterface {
public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~AdsSdkInterface() = default;
    virtual void setDelegate(AdsSdkInterfaceDelegate* _delegate) = 0;
    virtual void load(const Parameters& _parameters) = 0;
    // Reports readiness again.
    virtual void poke() = 0;
    // Shows the loaded ad full screen.
    virtual void present() = 0;
    // Closes the ad when the network allows it.
    virtual void dismiss() = 0;
};

// An adapter class's factory: a new adapter for the ad kind (0 interstitial, 1 banner,
// 2 rewarded interstitial), or null for a kind it does not serve.
using AdsSdkFactory = std::unique_ptr<AdsSdkInterface> (*)(int32_t _adKind);

// The error codes of the ad views and adapters.
enum AdsError : int32_t {
    kErrorInternal = -1,
    kErrorInvalidConfig = -2,
    kErrorNoFill = -3,
    kErrorExpired = -4,
    kErrorWatchdog = -5,
    kErrorLoadingFailed = -6,
    kErrorNoSuchSdk = -7,
    kErrorParse = -8,
    kErrorShowFailed = -9,
    kErrorVastLoadFailed = -10,
};

} // namespace zcs::ads
