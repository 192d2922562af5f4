#pragma once
#include "zcs/ads/AdsSdkInterface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zcs::ads {

class AdsSdkDelegate;

// The host of one ad-network adapter, owned by the native-SDK ad view: it makes the adapter
// named by the ad's configuration from a fixed table of the networks we carry, hands it its
// configuration, drives it and turns its reports into listener calls. A new load replaces the
// adapter; the old one is cut off from the delegate first, so none of its late reports gets
// through. Main thread only.
class AdsSdk {
public:
    class Listener {
    public:
        virtual void onAdReady(AdsSdk* _sdk, bool _ready) = 0;
        virtual void onAdShown(AdsSdk* _sdk) = 0;
        virtual void onAdError(AdsSdk* _sdk, int32_t _code, const std::string& _message) = 0;
        virtual void onAdHidden(AdsSdk* _sdk, bool _completed) = 0;
        virtual void onClick(AdsSdk* _sdk) = 0;
        virtual void onAdSizeChanged(AdsSdk* _sdk, int32_t _width, int32_t _height) = 0;

    protected:
        ~Listener() = default;
    };

    explicit AdsSdk(int32_t _adKind);
    ~AdsSdk();
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    void setListener(Listener* _listener);
    // Makes the adapter _sdkName + "Sdk" and loads it with the configuration object's members as
    // texts. A name the table lacks reports -7 "no such sdk", then not ready.
    void load(const std::string& _sdkName, const std::string& _sdkConfigJson);
    // Nothing without an adapter.
    void present();
    void dismiss();
    void poke();

    // The audience network's bidder token for the ads configuration: the setting
    // KELVANE_AD_BIDDER_TOKEN, empty by default (no bidding SDK is linked here).
    static std::string getBidderToken();
    // "internal error" ... "vast load failed" for -1 to -10; "unknown" otherwise.
    static const char* errorName(int32_t _code);
    // The factory of the adapter class of that name ("AdColonySdk", ...); null when unknown.
    static AdsSdkFactory findFactory(const std::string& _className);
    // The configuration object's members as texts: strings as they are, other values as JSON
    // text. Text that is not a JSON object is logged and gives what was read (nothing).
    static AdsSdkInterface::Parameters parseConfig(const std::string& _json);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Receives an adapter's reports and passes them to the host's listener.
class AdsSdkDelegate : public AdsSdkInterfaceDelegate {
public:
    explicit AdsSdkDelegate(AdsSdk* _iface) : m_iface(_iface) {}
    virtual ~AdsSdkDelegate() = default;

    void setListener(AdsSdk::Listener* _listener) { m_listener = _listener; }

    void onAdReady(bool _ready) override;
    void onAdError(int32_t _code) override;
    void onAdError(int32_t _code, const std::string& _message) override;
    void onAdShown() override;
    void onAdHidden(bool _completed) override;
    void onClick() override;
    void onAdSizeChanged(int32_t _width, int32_t _height) override;

private:
    AdsSdk* m_iface;
    AdsSdk::Listener* m_listener = nullptr;
};

} // namespace zcs::ads
