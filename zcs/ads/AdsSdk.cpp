/*
 * Connects one adapter at a time to a listener through a delegate that lives as long as its host.
 * load picks a factory from kAdapters, makes the adapter, attaches the delegate and passes on the
 * parsed settings; present, dismiss and poke then go straight to the adapter. Reports come back
 * through AdsSdkDelegate, which adds the host pointer and drops them while no listener is set.
 */
#include "zcs/ads/AdsSdk.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdColonySdk.h"
#include "zcs/ads/FBAudienceNetworkSdk.h"
#include "zcs/ads/UnityAdsSdk.h"
#include "zcs/ads/VungleSdk.h"

#include <cstdlib>
#include <exception>

namespace zcs::ads {

namespace {

constexpr const char* kAdsSdkTag = "Ads/AdsSdk";
constexpr const char* kBidderTokenSetting = "KELVANE_AD_BIDDER_TOKEN";

// The adapters we carry. The class is chosen here, never looked up by the server's text.
struct AdapterClass {
    const char* name;
    AdsSdkFactory create;
};
constexpr AdapterClass kAdapters[] = {
    {"AdColonySdk", &AdColonySdk::createSdk},
    {"FBAudienceNetworkSdk", &FBAudienceNetworkSdk::createSdk},
    {"UnityAdsSdk", &UnityAdsSdk::createSdk},
    {"VungleSdk", &VungleSdk::createSdk},
};

// Indexed by -code - 1, so the order must follow AdsError from -1 down to -10.
constexpr const char* kErrorNames[] = {"internal error", "invalid config", "no fill",       "expired",
                                       "watchdog",       "loading failed", "no such sdk",   "parse error",
                                       "show failed",    "vast load failed"};

} // namespace

struct AdsSdk::Impl {
    std::unique_ptr<AdsSdkInterface> sdk;
    std::unique_ptr<AdsSdkDelegate> delegate;
    int32_t adKind = 0;
};

AdsSdk::AdsSdk(int32_t _adKind) : m_impl(std::make_unique<Impl>())
{
    m_impl->delegate = std::make_unique<AdsSdkDelegate>(this);
    m_impl->adKind = _adKind;
}

// The adapter has to go before the delegate it points to. Left to themselves, the members of Impl
// would be destroyed in reverse order, delegate first, hence the explicit resets.
AdsSdk::~AdsSdk()
{
    if (m_impl->sdk)
        m_impl->sdk->setDelegate(nullptr);
    m_impl->sdk.reset();
    m_impl->delegate.reset();
}

void AdsSdk::setListener(Listener* _listener)
{
    m_impl->delegate->setListener(_listener);
}

void AdsSdk::load(const std::string& _sdkName, const std::string& _sdkConfigJson)
{
    if (m_impl->sdk) {
        m_impl->sdk->setDelegate(nullptr);
        m_impl->sdk.reset();
    }
    const std::string className = _sdkName + "Sdk";
    // The adapter stays null for an unknown name and also when the factory does not serve the ad
    // kind. Both end in the error path below, with the previous adapter already gone.
    if (AdsSdkFactory create = findFactory(className))
        m_impl->sdk = create(m_impl->adKind);
    if (!m_impl->sdk) {
        TARNEL_LOG(kAdsSdkTag, lang::log::Error, "No adapter %s for ad kind %d", className.c_str(), m_impl->adKind);
        m_impl->delegate->onAdError(kErrorNoSuchSdk);
        // The listener must keep this host alive through onAdError, as this second report still
        // goes through m_impl.
        m_impl->delegate->onAdReady(false);
        return;
    }
    // Attached before load, so that reports the adapter makes during that call already reach the
    // listener.
    m_impl->sdk->setDelegate(m_impl->delegate.get());
    m_impl->sdk->load(parseConfig(_sdkConfigJson));
}

void AdsSdk::present()
{
    if (m_impl->sdk)
        m_impl->sdk->present();
}

void AdsSdk::dismiss()
{
    if (m_impl->sdk)
        m_impl->sdk->dismiss();
}

void AdsSdk::poke()
{
    if (m_impl->sdk)
        m_impl->sdk->poke();
}

std::string AdsSdk::getBidderToken()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* token = std::getenv(kBidderTokenSetting);
    return token != nullptr ? token : "";
}

const char* AdsSdk::errorName(int32_t _code)
{
    // Codes are negative, so the last one is the lower bound. -3 passes and reads index 2, "no
    // fill"; 0 and -11 would index outside the table.
    if (_code < kErrorVastLoadFailed || _code > kErrorInternal)
        return "unknown";
    return kErrorNames[-_code - 1];
}

AdsSdkFactory AdsSdk::findFactory(const std::string& _className)
{
    for (const AdapterClass& adapter : kAdapters)
        if (_className == adapter.name)
            return adapter.create;
    return nullptr;
}

AdsSdkInterface::Parameters AdsSdk::parseConfig(const std::string& _json)
{
    AdsSdkInterface::Parameters parameters;
    try {
        const util::JSON config = util::JSON::parse(_json);
        for (const auto& [key, value] : config.asObject())
            parameters[key] = value.getType() == util::JSON::String ? value.asString() : value.toString();
    } catch (const std::exception& _error) {
        // The error stops here: load still starts the adapter, with an empty map when the text
        // could not be parsed.
        TARNEL_LOG(kAdsSdkTag, lang::log::Error, "Failed to parse SDK config: %s", _error.what());
    }
    return parameters;
}

void AdsSdkDelegate::onAdReady(bool _ready)
{
    if (m_listener != nullptr)
        m_listener->onAdReady(m_iface, _ready);
}

void AdsSdkDelegate::onAdError(int32_t _code)
{
    onAdError(_code, AdsSdk::errorName(_code));
}

void AdsSdkDelegate::onAdError(int32_t _code, const std::string& _message)
{
    if (m_listener != nullptr)
        m_listener->onAdError(m_iface, _code, _message);
}

void AdsSdkDelegate::onAdShown()
{
    if (m_listener != nullptr)
        m_listener->onAdShown(m_iface);
}

void AdsSdkDelegate::onAdHidden(bool _completed)
{
    if (m_listener != nullptr)
        m_listener->onAdHidden(m_iface, _completed);
}

void AdsSdkDelegate::onClick()
{
    if (m_listener != nullptr)
        m_listener->onClick(m_iface);
}

void AdsSdkDelegate::onAdSizeChanged(int32_t _width, int32_t _height)
{
    if (m_listener != nullptr)
        m_listener->onAdSizeChanged(m_iface, _width, _height);
}

} // namespace zcs::ads
