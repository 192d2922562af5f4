#pragma once
#include "platform/ads/AdNetwork.h"
#include "zcs/ads/AdapterSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace zcs::ads {

// The AdColony adapter: its zone is the first of the ad's zone list; the network is configured
// once per process with the app id and every zone, and the zones it configured are kept for the
// adapters that follow, which request their ad at once.
class AdColonySdk : public AdapterBase, private Kelvane::Platform::AdNetwork::Listener {
public:
    static constexpr const char* kNetwork = "AdColony";

    // Any kind: a new adapter.
    static std::unique_ptr<AdsSdkInterface> createSdk(int32_t _adKind);
    // The zones the network configured; none before its first configuration completes.
    static const std::optional<std::vector<std::string>>& configuredZones();
    // Tests: the process starts over without a configuration.
    static void forgetConfiguredZones();

    AdColonySdk() = default;
    ~AdColonySdk() override;

    void load(const Parameters& _parameters) override;
    void poke() override;
    void present() override;
    void dismiss() override;

    void requestInterstitialForZoneId();
    void requestInterstitial();
    const std::string& getZoneId() const { return m_zoneId; }

private:
    void OnAdNetworkAnswer(const Kelvane::Platform::AdNetwork::Answer& _answer) override;
    void requestFailed(const Kelvane::Platform::AdNetwork::Answer& _answer);

    std::string m_zoneId;
    bool m_presented = false;
    bool m_ad = false; // an ad is loaded
    bool m_configuring = false;
    NetworkCard m_card;
};

} // namespace zcs::ads
