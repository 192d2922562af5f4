#pragma once
#include "platform/services/LocationSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

// Degrees; (1000, 1000) while no position is known.
struct GeoCoordinate {
    double latitude;
    double longitude;
};

// One monitored circle.
struct GeoRegion {
    int64_t id;
    double latitude;
    double longitude;
    int32_t radius; // metres
};

class LocationListener {
public:
    virtual ~LocationListener() = default;
    virtual void onLocationError() = 0;
    virtual void onLocationChanged(const GeoCoordinate& _coordinate) = 0;
    virtual void onRegionEntered(const GeoRegion& _region) = 0;
    virtual void onRegionExited(const GeoRegion& _region) = 0;
};

class LocationManager;

// The owner of a location manager and the listeners its events go to, in list order.
class LocationImpl {
public:
    std::unique_ptr<LocationManager> m_manager;
    std::vector<LocationListener*> m_listeners;
};

// Wraps the platform's location service (platform/services' location source): position updates,
// accuracy and distance settings, and circular regions, reported to its owner's listeners. Main
// thread only.
class LocationManager : private Kelvane::Platform::LocationSource::Delegate {
public:
    // Hundred-metre accuracy, distance filter 100, no owner.
    LocationManager();
    LocationManager(float _distanceFilter, int32_t _accuracyLevel, LocationImpl* _parent);
    ~LocationManager() override;

    static bool isSupported();
    static bool isGpsAvailable() { return true; }
    static int32_t maxNumOfMonitoredRegions() { return 20; }
    static Kelvane::Platform::LocationSource::CircularRegion toCLCircularRegion(const GeoRegion& _region);
    static GeoRegion toRegion(const Kelvane::Platform::LocationSource::CircularRegion& _region);

    void startUpdating();
    // Also forgets that a position arrived.
    void stopUpdating();
    // 1 or more is metres; less turns the filter off.
    void setDistanceFilter(float _metres);
    // 0 kilometre, 1 hundred metres, 2 best, anything else hundred metres.
    void setAccuracy(int32_t _level);
    void setParent(LocationImpl* _parent) { m_parent = _parent; }
    // 1 once a position arrived; 0 at start, after stopUpdating and after any error.
    int32_t getStatus() const { return m_status; }
    const GeoCoordinate* currentLocation() const { return &m_coordinate; }

    // No limit here: the owner keeps to maxNumOfMonitoredRegions.
    void startMonitoringForRegions(const std::vector<GeoRegion>& _regions);
    void stopMonitoringAllRegions();
    int32_t numOfMonitoredRegions() const;

    Kelvane::Platform::LocationSource& m_locManager() { return *m_source; }

private:
    void DidUpdateLocation(const Kelvane::Platform::LocationSource::Coordinate& _location) override;
    void DidFail(int _code, const std::string& _description) override;
    void DidEnterRegion(const Kelvane::Platform::LocationSource::CircularRegion& _region) override;
    void DidExitRegion(const Kelvane::Platform::LocationSource::CircularRegion& _region) override;
    void DidFailMonitoring(const Kelvane::Platform::LocationSource::CircularRegion& _region,
                           const std::string& _description) override;
    void attach();

    std::unique_ptr<Kelvane::Platform::LocationSource> m_source;
    GeoCoordinate m_coordinate{1000.0, 1000.0};
    int32_t m_status = 0;
    LocationImpl* m_parent = nullptr;
};

} // namespace pf
