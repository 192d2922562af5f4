/*
 * Keeps one process-wide copy of device and app values, so that they can be read later from
 * memory. requestAttributionData() queues fill(), which reads everything from the platform under
 * the mutex and then queues the event that tells listeners the values are ready. The getters throw
 * until that has happened, so callers wait for the event or check isCached() first. The
 * advertising and vendor identifiers are special: while empty they are read from the platform
 * again on each call.
 */
#include "zcs/attribution/AttributionDataCache.h"

#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Platform.h"

namespace zcs {

namespace {

const char* const kDefaultLocale = "en-US";

// The mutex guards every other member. Once cached is true, it stays true.
struct Values {
    lang::Mutex mutex;
    bool cached = false;
    std::string carrierName;
    std::string connectionType;
    std::string bundleId;
    std::string locale;
    std::string manufacturer;
    bool advertisingTrackingEnabled = false;
    std::string advertisingId;
    int64_t installTime = 0;
    int64_t updateTime = 0;
    std::string vendorId;
};

Values& values()
{
    // Built on first use; C++ makes this initialisation thread-safe, so the mutex exists before
    // any thread can lock it.
    static Values instance;
    return instance;
}

void fireCached()
{
    // Queued rather than run on the spot: fill() gets here with the mutex held, and a handler will
    // usually call a getter that takes the same mutex.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, AttributionDataCache::attributionDataCachedEvent());
}

void fill()
{
    Values& cache = values();
    // Held for the whole fill, so a reader finds either no values or the complete set.
    lang::MutexLock lock(cache.mutex);
    cache.locale = Platform::getPreferredLanguage();
    if (cache.locale.empty())
        cache.locale = kDefaultLocale;
    cache.carrierName = Platform::getCarrierName();
    cache.connectionType = Platform::getNetworkType();
    cache.bundleId = Platform::getBundleId();
    cache.installTime = Platform::getInstallTime();
    cache.updateTime = Platform::getUpdateTime();
    cache.manufacturer = pf::DeviceInfo().getManufacturer();
    cache.advertisingTrackingEnabled = Platform::isAdvertisingTrackingEnabled();
    cache.advertisingId = Platform::getAdvertisingIdentifier();
    cache.vendorId = Platform::getVendorIdentifier();
    cache.cached = true;
    fireCached();
}

// The cached value, under the lock, once the cache is filled.
template <class Member>
auto cachedValue(Member Values::*_member)
{
    // The return type is a plain auto, so the value is copied out while the lock is still held.
    Values& cache = values();
    lang::MutexLock lock(cache.mutex);
    if (!cache.cached)
        throw Exception("AttributionDataCache: attribution data is not cached yet");
    return cache.*_member;
}

// An identifier the platform may only give later: asked again while empty.
std::string identifier(std::string Values::*_member, std::string (*_read)())
{
    std::string value = cachedValue(_member);
    if (!value.empty())
        return value;
    // The platform is asked outside the lock, so other getters need not wait for it. An empty
    // answer is stored as it is, and the next call asks again.
    value = _read();
    Values& cache = values();
    lang::MutexLock lock(cache.mutex);
    cache.*_member = value;
    return value;
}

} // namespace

void AttributionDataCache::requestAttributionData()
{
    // The event is sent again for a filled cache, so a listener that came late still gets its
    // signal.
    if (isCached()) {
        fireCached();
        return;
    }
    // Requests made before the first fill has run each queue their own; a later one reads the
    // values again and sends the event again.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, lang::event::runEvent(), lang::Functor(fill));
}

bool AttributionDataCache::isCached()
{
    Values& cache = values();
    lang::MutexLock lock(cache.mutex);
    return cache.cached;
}

const lang::event::Event<void()>& AttributionDataCache::attributionDataCachedEvent()
{
    static const lang::event::Event<void()> event("AttributionDataCached");
    return event;
}

std::string AttributionDataCache::getCarrierName() { return cachedValue(&Values::carrierName); }
std::string AttributionDataCache::getConnectionType() { return cachedValue(&Values::connectionType); }
std::string AttributionDataCache::getLocale() { return cachedValue(&Values::locale); }
std::string AttributionDataCache::getBundleId() { return cachedValue(&Values::bundleId); }
std::string AttributionDataCache::getManufacturer() { return cachedValue(&Values::manufacturer); }
bool AttributionDataCache::isAdvertisingTrackingEnabled() { return cachedValue(&Values::advertisingTrackingEnabled); }
int64_t AttributionDataCache::getUpdateTime() { return cachedValue(&Values::updateTime); }
int64_t AttributionDataCache::getInstallTime() { return cachedValue(&Values::installTime); }

std::string AttributionDataCache::getAdvertisingId()
{
    return identifier(&Values::advertisingId, &Platform::getAdvertisingIdentifier);
}

std::string AttributionDataCache::getVendorId()
{
    return identifier(&Values::vendorId, &Platform::getVendorIdentifier);
}

} // namespace zcs
