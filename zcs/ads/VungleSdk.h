#pragma once
#include "platform/ads/AdNetwork.h"
#include "zcs/ads/AdapterSupport.h"

#include <set>
#include <string>

namespace zcs::ads {

class VungleSdk;

// The one listener the Vungle network has per process: playability and start-up events go to
// every registered adapter, the showing's events only to the adapter presenting.
class GlobalVungleDelegate final : private Kelvane::Platform::AdNetwork::Listener {
public:
    static GlobalVungleDelegate* get();
    static GlobalVungleDelegate& create();
    // Tests: the process starts over without it and with the network not started.
    static void destroy();
    // The network reported itself started.
    static bool isInitialised();

    void addDelegate(VungleSdk* _adapter) { m_delegates.insert(_adapter); }
    void removeDelegate(VungleSdk* _adapter) { m_delegates.erase(_adapter); }
    // Only when none is active.
    void setActiveDelegate(VungleSdk* _adapter);
    void clearActiveDelegate(VungleSdk* _adapter);
    Kelvane::Platform::AdNetwork::Listener* asListener() { return this; }

private:
    void OnAdNetworkAnswer(const Kelvane::Platform::AdNetwork::Answer& _answer) override;

    std::set<VungleSdk*> m_delegates;
    VungleSdk* m_activeDelegate = nullptr;
};

// The Vungle adapter: its zone is the first of the ad's zone list; the network starts once with
// the app id and every zone, and each adapter loads its zone when it has started. The session
// depth goes with every play.
class VungleSdk : public AdapterBase {
public:
    static constexpr const char* kNetwork = "Vungle";

    static std::unique_ptr<AdsSdkInterface> createSdk(int32_t _adKind);

    VungleSdk() = default;
    ~VungleSdk() override;

    void setDelegate(AdsSdkInterfaceDelegate* _delegate) override;
    void load(const Parameters& _parameters) override;
    void poke() override;
    void present() override;
    void dismiss() override {}

    const std::string& getZoneId() const { return m_zoneId; }

    // The network's events, from the global delegate.
    void onInitialised();
    void onPlayabilityUpdate(const Kelvane::Platform::AdNetwork::Answer& _answer);
    void onWillShow();
    void onWillClose(const Kelvane::Platform::AdNetwork::Answer& _answer);

private:
    void loadZone();

    bool m_isAdVisible = false;
    std::string m_zoneId;
    int32_t m_sessionDepth = 0;
    bool m_loading = false;
    NetworkCard m_card;
};

} // namespace zcs::ads
