#pragma once
#include "platform/ads/AdNetwork.h"
#include "platform/services/RunLoop.h"
#include "zcs/ads/AdapterSupport.h"

#include <set>
#include <string>

namespace zcs::ads {

class UnityAdsSdk;

// The one listener the Unity Ads network has per process: it passes each network event to every
// registered adapter, over a copy of the set so an adapter may leave during the call.
class UnityAdsStaticDelegate final : private Kelvane::Platform::AdNetwork::Listener {
public:
    // Made by the first adapter's load; null before.
    static UnityAdsStaticDelegate* get();
    static UnityAdsStaticDelegate& create();
    // Tests: the process starts over without it.
    static void destroy();

    void addDelegate(UnityAdsSdk* _adapter) { m_delegates.insert(_adapter); }
    void removeDelegate(UnityAdsSdk* _adapter) { m_delegates.erase(_adapter); }
    Kelvane::Platform::AdNetwork::Listener* asListener() { return this; }

private:
    void OnAdNetworkAnswer(const Kelvane::Platform::AdNetwork::Answer& _answer) override;

    std::set<UnityAdsSdk*> m_delegates;
};

// The Unity Ads adapter: the zone is the network's placement. Until the placement is ready,
// disabled or without fill, its state is polled every 2 s; readiness is reported only when it
// changes. A session depth goes to the network once, with the next showing.
class UnityAdsSdk : public AdapterBase {
public:
    static constexpr const char* kNetwork = "UnityAds";
    static constexpr double kCheckStatusSeconds = 2.0;

    static std::unique_ptr<AdsSdkInterface> createSdk(int32_t _adKind);

    UnityAdsSdk() = default;
    ~UnityAdsSdk() override;

    void setDelegate(AdsSdkInterfaceDelegate* _delegate) override;
    void load(const Parameters& _parameters) override;
    void poke() override;
    void present() override;
    void dismiss() override {}

    void reportStateChanged(bool _ready);
    // True once the placement is ready, disabled or without fill (reported); false while waiting.
    bool checkPlacementState();
    void onCheckStatusTimeout() { checkPlacementState(); }
    bool isPolling() const { return m_checkStatusTimer != 0; }

    // A network event, from the static delegate.
    void onNetworkAnswer(const Kelvane::Platform::AdNetwork::Answer& _answer);

private:
    void stopPolling();

    std::string m_zoneId;
    int32_t m_sessionDepth = 0;
    bool m_presented = false;
    bool m_completed = false;
    bool m_stateSent = false;
    bool m_prevState = false;
    Kelvane::Platform::RunLoop::TimerId m_checkStatusTimer = 0;
    NetworkCard m_card;
};

} // namespace zcs::ads
