#pragma once
#include "platform/ads/AdNetwork.h"
#include "zcs/ads/AdapterSupport.h"

#include <string>

namespace zcs::ads {

// The Audience Network adapters: interstitials and rewarded videos share the loading, the test
// mode and the network's events; they differ in how a close counts. The placement id is "zoneId",
// or "appId" when the zone is empty or "testing" (the zone then being the test marker).
class FBAudienceNetworkSdk : public AdapterBase, private Kelvane::Platform::AdNetwork::Listener {
public:
    static constexpr const char* kNetwork = "FBAudienceNetwork";
    // The network's test device marker, besides "testing".
    static constexpr const char* kTestIdentifier = "100000000000001";

    // Kind 0: an interstitial; 2: a rewarded video; any other: null.
    static std::unique_ptr<AdsSdkInterface> createSdk(int32_t _adKind);

    ~FBAudienceNetworkSdk() override;

    void setDelegate(AdsSdkInterfaceDelegate* _delegate) override;
    void load(const Parameters& _parameters) override;
    void poke() override;
    void present() override;
    void dismiss() override {}

    const std::string& getPlacementId() const { return m_placementId; }

protected:
    explicit FBAudienceNetworkSdk(bool _rewarded) : m_rewarded(_rewarded) {}
    // The ad was closed.
    virtual void onClosed() = 0;
    // The rewarded video's settings, before the ad is made.
    virtual void prepare(const Parameters& /*_parameters*/) {}

private:
    void OnAdNetworkAnswer(const Kelvane::Platform::AdNetwork::Answer& _answer) override;
    bool isAdValid() const;

    bool m_rewarded;
    std::string m_placementId;
    NetworkCard m_card;

protected:
    bool m_videoFinished = false;
};

class FBAudienceNetworkSdkInterstitial : public FBAudienceNetworkSdk {
public:
    FBAudienceNetworkSdkInterstitial() : FBAudienceNetworkSdk(false) {}

private:
    void onClosed() override { reportHidden(true); }
};

class FBAudienceNetworkSdkRewardVideo : public FBAudienceNetworkSdk {
public:
    FBAudienceNetworkSdkRewardVideo() : FBAudienceNetworkSdk(true) {}

private:
    void onClosed() override { reportHidden(m_videoFinished); }
    void prepare(const Parameters& _parameters) override;
};

} // namespace zcs::ads
