/*
 * Collects the cached platform values and the client version into one text map and logs it as a
 * single analytics event. A start goes through sendIfEnabled, which checks a process-wide flag,
 * then sendAttributionData, which needs a live identity and either logs at once or leaves a
 * one-shot listener until the cache is filled. Both ways end in sendCachedAttributionData, whose
 * getters throw on an empty cache, so it must not run earlier.
 */
#include "zcs/attribution/AttributionSender.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Text.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/attribution/AttributionDataCache.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/Platform.h"

#include <map>
#include <string>

namespace zcs {

namespace {

const char* const kTag = "AttributionSender";

// The flag lives apart from the sender, with its own mutex, so the static setter works without
// creating the instance. It begins as true, so the first start sends with no setter call before
// it.
struct SendOnStart {
    lang::Mutex mutex;
    bool send = true;
};

SendOnStart& sendOnStart()
{
    static SendOnStart instance;
    return instance;
}

} // namespace

AttributionSender::AttributionSender() : AsyncServiceBase("Attribution") {}

AttributionSender& AttributionSender::getInstance()
{
    static AttributionSender instance;
    return instance;
}

void AttributionSender::setIdentity(const std::weak_ptr<IdentitySessionBase>& _identity)
{
    m_identity = _identity;
}

void AttributionSender::setSendOnStart(bool _send)
{
    lang::MutexLock lock(sendOnStart().mutex);
    sendOnStart().send = _send;
}

void AttributionSender::sendIfEnabled()
{
    {
        // The inner block releases the mutex before the sending starts; the lock covers just the
        // read of the flag.
        lang::MutexLock lock(sendOnStart().mutex);
        if (!sendOnStart().send)
            return;
    }
    stopWorker(); // it makes no request of its own
    sendAttributionData();
}

void AttributionSender::sendAttributionData()
{
    if (!m_identity.lock()) {
        ZCS_LOG(kTag, "Error: attribution object is not initialized");
        return;
    }
    if (AttributionDataCache::isCached()) {
        sendCachedAttributionData();
        return;
    }
    // Listening after the request loses nothing: the event fires at a later host update, not
    // inside this call.
    AttributionDataCache::requestAttributionData();
    m_link = lang::event::EventProcessor::getDefault().doListen(AttributionDataCache::attributionDataCachedEvent(),
                                                               [this] {
                                                                   sendCachedAttributionData();
                                                                   // Dropping the link makes the listener one-shot.
                                                                   m_link = nullptr;
                                                               });
}

void AttributionSender::sendCachedAttributionData()
{
    std::map<std::string, std::string> parameters;
    // Looked up again because the identity may have been released while the cache was filling; the
    // event then goes out without APP_VERSION.
    if (const std::shared_ptr<IdentitySessionBase> identity = m_identity.lock())
        parameters["APP_VERSION"] = identity->getParameters().clientVersion;
    const bool tracking = AttributionDataCache::isAdvertisingTrackingEnabled();
    parameters["BUNDLE_ID"] = AttributionDataCache::getBundleId();
    parameters["LOCALE"] = AttributionDataCache::getLocale();
    parameters["MANUFACTURER"] = AttributionDataCache::getManufacturer();
    parameters["CARRIER_NAME"] = AttributionDataCache::getCarrierName();
    parameters["CONNECTION_TYPE"] = AttributionDataCache::getConnectionType();
    parameters["INSTALL_TIME"] = lang::toString(AttributionDataCache::getInstallTime());
    parameters["UPDATE_TIME"] = lang::toString(AttributionDataCache::getUpdateTime());
    parameters["IOS_IDFV"] = AttributionDataCache::getVendorId();
    // With tracking off the platform itself answers the zero identifier.
    parameters["IOS_IDFA"] = AttributionDataCache::getAdvertisingId();
    // The inverse of the platform's setting: tracking on gives "false".
    parameters["ADS_TRACKING_DISABLED"] = tracking ? "false" : "true";
    for (const auto& [key, value] : parameters)
        ZCS_LOG(kTag, "platform id %s: %s", key.c_str(), value.c_str());
    lang::analytics::logEvent("PlatformIDs", parameters);
    // Queued rather than called, so the platform's report runs from the event processor once the
    // event above is logged.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, lang::event::runEvent(),
                                                      lang::Functor(&Platform::reportAppInstallAttribution));
}

} // namespace zcs
