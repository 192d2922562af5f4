#include "zcs/attribution/AttributionDataCache.h"

#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Platform.h"

namespace zcs {

namespace {

const char* const kDefaultLocale = "en-US";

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
    static Values instance;
    return instance;
}

void fireCached()
{
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, AttributionDataCache::attributionDataCachedEvent());
}

void fill()
{
    Values read;
    read.locale = Platform::getPreferredLanguage();
    if (read.locale.empty())
        read.locale = kDefaultLocale;
    read.carrierName = Platform::getCarrierName();
    read.connectionType = Platform::getNetworkType();
    read.bundleId = Platform::getBundleId();
    read.installTime = Platform::getInstallTime();
    read.updateTime = Platform::getUpdateTime();
    read.manufacturer = pf::DeviceInfo().getManufacturer();
    read.advertisingTrackingEnabled = Platform::isAdvertisingTrackingEnabled();
    read.advertisingId = Platform::getAdvertisingIdentifier();
    read.vendorId = Platform::getVendorIdentifier();

    Values& cache = values();
    lang::MutexLock lock(cache.mutex);
    cache.carrierName = read.carrierName;
    cache.connectionType = read.connectionType;
    cache.bundleId = read.bundleId;
    cache.locale = read.locale;
    cache.manufacturer = read.manufacturer;
    cache.advertisingTrackingEnabled = read.advertisingTrackingEnabled;
    cache.advertisingId = read.advertisingId;
    cache.installTime = read.installTime;
    cache.updateTime = read.updateTime;
    cache.vendorId = read.vendorId;
    cache.cached = true;
    fireCached();
}

// The cached value, under the lock, once the cache is filled.
template <class Member>
auto cachedValue(Member Values::*_member)
{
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
    value = _read();
    Values& cache = values();
    lang::MutexLock lock(cache.mutex);
    cache.*_member = value;
    return value;
}

} // namespace

void AttributionDataCache::requestAttributionData()
{
    if (isCached()) {
        fireCached();
        return;
    }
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
