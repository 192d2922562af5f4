#pragma once
#include "tarnel/modules/lang/event/Event.h"

#include <cstdint>
#include <string>

namespace zcs {

// The device's and application's identifying values, read from the platform once
// per process on the host's thread and kept for the attribution event. The
// getters throw zcs::Exception "AttributionDataCache: attribution data is not
// cached yet" until the cache is filled.
class AttributionDataCache {
public:
    // Fills the cache on the host's thread unless it is filled already, then fires
    // attributionDataCachedEvent there (at the next host update either way).
    static void requestAttributionData();
    static bool isCached();
    static const lang::event::Event<void()>& attributionDataCachedEvent();

    static std::string getCarrierName();
    static std::string getConnectionType();
    // The first preferred language, "en-US" when there is none.
    static std::string getLocale();
    static std::string getBundleId();
    static std::string getManufacturer();
    // Both identifiers are asked of the platform again while they are empty.
    static std::string getAdvertisingId();
    static std::string getVendorId();
    static bool isAdvertisingTrackingEnabled();
    static int64_t getUpdateTime();
    static int64_t getInstallTime();
};

} // namespace zcs
