#pragma once
#include "zcs/ads/InstallTracker.h"
#include "zcs/core/Utils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zcs {
class IdentitySessionBase;
namespace core {
class AsyncServiceBase;
}
} // namespace zcs

namespace zcs::ads {

// What every ad request carries besides its placement: the device parameters gathered once, the
// installed games ("ia", added once the install tracker answers, which makes the configuration
// ready), the game's custom parameters ("cs", global and per placement), the ads session's length
// ("sd") and the direct-ad counter ("si"). The device ad parameters (advertising identifier and
// tracking, bundle, density, bidder token) are read once per process. The service must stop its
// worker before the configuration goes.
class Config {
public:
    using Parameters = core::ParameterList;
    using Map = std::map<std::string, std::string>;

    // Throws zcs::Exception (logged) for a null identity; nothing else is built then.
    Config(std::shared_ptr<IdentitySessionBase> _identity, core::AsyncServiceBase& _service,
           std::function<void()> _onReady);

    // A copy for one request: "cs" merged with the placement's own, "sd" once a session
    // started, "si" last.
    Parameters getParameters(const std::string& _placement) const;
    // Keys already set keep their values; an empty map changes nothing.
    void setCustomParameters(const Map& _parameters);
    // An empty map removes the placement's own parameters.
    void setPlacementCustomParameters(const std::string& _placement, const Map& _parameters);
    // Once: the device ad parameters join the custom parameters (the device's value wins).
    void mergeDeviceParameters();
    static Map getDeviceParameters();

    void sessionStarted();
    bool isSessionStarted() const;
    void countDirectAd();
    bool isReady() const;
    uint32_t screenWidth() const { return m_screenWidth; }
    uint32_t screenHeight() const { return m_screenHeight; }
    std::shared_ptr<IdentitySessionBase> getIdentity() const { return m_identity; }
    static std::string sdkVersion();

private:
    // "cs" as the compact JSON object of the map.
    static void setCustomParameter(Parameters& _parameters, const Map& _custom);

    std::shared_ptr<IdentitySessionBase> m_identity;
    uint32_t m_screenWidth = 0;
    uint32_t m_screenHeight = 0;
    int64_t m_sessionStartedAt = -1;
    uint32_t m_directAdCount = 1;
    Parameters m_parameters;
    Map m_customParameters;
    std::map<std::string, Map> m_placementCustomParameters;
    bool m_deviceParametersMerged = false;
    bool m_ready = false;
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<InstallTracker> m_installTracker;
    std::function<void()> m_onReady;
};

} // namespace zcs::ads
