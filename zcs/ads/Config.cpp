/*
 * Collects the values sent with ad requests and hands out a copy per placement. The constructor
 * gathers the device values and starts the install tracker, whose answer appends "ia" and marks
 * the configuration ready; later setters rewrite "cs" in the shared list, while getParameters adds
 * what depends on the placement or the moment to its copy alone. One recursive mutex guards the
 * lists and counters, a second one the process-wide device cache.
 */
#include "zcs/ads/Config.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsSdk.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Platform.h"

namespace zcs::ads {

namespace {

constexpr const char* kConfigTag = "Ads/Config";
constexpr const char* kNullIdentity = "Identity cannot be null when creating Ads manager";

std::recursive_mutex& deviceMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::string jsonObjectText(const Config::Map& _map)
{
    util::JSON object(util::JSON::Object);
    for (const auto& [key, value] : _map)
        object[key] = util::JSON(value.c_str());
    return object.toString();
}

} // namespace

Config::Config(std::shared_ptr<IdentitySessionBase> _identity, core::AsyncServiceBase& _service,
               std::function<void()> _onReady)
    : m_identity(std::move(_identity)), m_onReady(std::move(_onReady))
{
    if (!m_identity) {
        TARNEL_LOG(kConfigTag, lang::log::Error, "%s", kNullIdentity);
        throw Exception(kNullIdentity);
    }
    // A negative size would wrap to a huge unsigned value, -1 to 4294967295, so it counts as 0.
    m_screenWidth = static_cast<uint32_t>(std::max(Platform::getScreenWidth(), 0));
    m_screenHeight = static_cast<uint32_t>(std::max(Platform::getScreenHeight(), 0));
    m_parameters.emplace_back("did", core::getDeviceId());
    m_parameters.emplace_back("mn", pf::DeviceInfo().getManufacturer());
    m_parameters.emplace_back("sw", std::to_string(m_screenWidth));
    m_parameters.emplace_back("sh", std::to_string(m_screenHeight));
    if (const std::string network = Platform::getNetworkType(); !network.empty())
        m_parameters.emplace_back("nt", network);
    m_parameters.emplace_back("sdk", kSdkVersion);
    m_installTracker = std::make_unique<InstallTracker>(m_identity, _service);
    // The other device values are in the list before this starts. The callback runs m_onReady with
    // the mutex held; because the mutex is recursive, m_onReady can call getParameters on the same
    // thread.
    m_installTracker->refreshInstalledAppsList([this](const std::string& _installedApps) {
        std::lock_guard lock(m_mutex);
        m_parameters.emplace_back("ia", _installedApps);
        m_ready = true;
        if (m_onReady)
            m_onReady();
    });
}

Config::Parameters Config::getParameters(const std::string& _placement) const
{
    Parameters copy;
    int64_t startedAt = -1;
    uint32_t directAds = 0;
    {
        std::lock_guard lock(m_mutex);
        copy = m_parameters;
        if (auto own = m_placementCustomParameters.find(_placement); own != m_placementCustomParameters.end()) {
            // insert keeps existing keys, so the placement's values win: own {a: 1} and global {a:
            // 2, b: 3} give {a: 1, b: 3}. A placement without values of its own keeps the global
            // "cs" already copied.
            Map merged = own->second;
            merged.insert(m_customParameters.begin(), m_customParameters.end());
            setCustomParameter(copy, merged);
        }
        startedAt = m_sessionStartedAt;
        directAds = m_directAdCount;
    }
    // -1 means no session yet. Whole seconds are sent: 12900 ms gives "12".
    if (startedAt != -1)
        copy.emplace_back("sd", std::to_string((lang::uptimeMillis() - startedAt) / 1000));
    copy.emplace_back("si", std::to_string(directAds));
    return copy;
}

void Config::setCustomParameter(Parameters& _parameters, const Map& _custom)
{
    core::setParameter(_parameters, "cs", jsonObjectText(_custom));
}

void Config::setCustomParameters(const Map& _parameters)
{
    if (_parameters.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (m_deviceParametersMerged)
        m_customParameters = getDeviceParameters();
    // insert leaves present keys alone: with level=1 held, a new level=2 is dropped.
    m_customParameters.insert(_parameters.begin(), _parameters.end());
    setCustomParameter(m_parameters, m_customParameters);
}

void Config::setPlacementCustomParameters(const std::string& _placement, const Map& _parameters)
{
    std::lock_guard lock(m_mutex);
    if (_parameters.empty())
        m_placementCustomParameters.erase(_placement);
    else
        m_placementCustomParameters[_placement] = _parameters;
}

void Config::mergeDeviceParameters()
{
    if (m_deviceParametersMerged)
        return;
    Map device = getDeviceParameters();
    std::lock_guard lock(m_mutex);
    // Here the device map is the base, so a custom "ppi" loses to the device's.
    device.insert(m_customParameters.begin(), m_customParameters.end());
    m_customParameters = std::move(device);
    setCustomParameter(m_parameters, m_customParameters);
    m_deviceParametersMerged = true;
}

Config::Map Config::getDeviceParameters()
{
    std::lock_guard lock(deviceMutex());
    static Map cache;
    // "ppi" is stored on the first pass, so the cache is not empty again; an identifier or token
    // missing at that moment stays missing for the process.
    if (cache.empty()) {
        if (const std::string id = Platform::getAdvertisingIdentifier(); !id.empty()) {
            cache["advertisingId"] = id;
            cache["advertisingTracking"] = Platform::isAdvertisingTrackingEnabled() ? "true" : "false";
        }
        if (const std::string bundle = Platform::getBundleId(); !bundle.empty())
            cache["bundleId"] = bundle;
        cache["ppi"] = std::to_string(Platform::getScreenDpi());
        if (const std::string token = AdsSdk::getBidderToken(); !token.empty())
            cache["fbt"] = token;
    }
    return cache;
}

void Config::sessionStarted()
{
    std::lock_guard lock(m_mutex);
    m_sessionStartedAt = lang::uptimeMillis();
    // A new session restarts the counter at 1, so after two countDirectAd calls "si" is 3.
    m_directAdCount = 1;
}

bool Config::isSessionStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionStartedAt != -1;
}

void Config::countDirectAd()
{
    std::lock_guard lock(m_mutex);
    ++m_directAdCount;
}

bool Config::isReady() const
{
    std::lock_guard lock(m_mutex);
    return m_ready;
}

std::string Config::sdkVersion()
{
    return kSdkVersion;
}

} // namespace zcs::ads
