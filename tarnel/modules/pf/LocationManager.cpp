/*
 * Passes position and region events from the platform's location source to the listeners of the
 * owning LocationImpl. Both constructors configure the source first and then attach to it as its
 * delegate, and the destructor detaches again. Incoming events update the stored coordinate and
 * status before listeners hear of them. Without a parent that state is still kept, but no listener
 * is called. Regions are converted between the numeric ids used here and the text identifiers of
 * the source.
 */
#include "tarnel/modules/pf/LocationManager.h"

#include "tarnel/modules/lang/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace pf {

namespace {

using Kelvane::Platform::LocationSource;

const char kTag[] = "pf/Location";

} // namespace

LocationManager::LocationManager() : m_source(std::make_unique<LocationSource>())
{
    m_source->SetDesiredAccuracy(LocationSource::kAccuracyHundredMeters);
    setDistanceFilter(100.0f);
    attach();
}

LocationManager::LocationManager(float _distanceFilter, int32_t _accuracyLevel, LocationImpl* _parent)
    : m_source(std::make_unique<LocationSource>()), m_parent(_parent)
{
    setAccuracy(_accuracyLevel);
    setDistanceFilter(_distanceFilter);
    attach();
}

LocationManager::~LocationManager()
{
    // The source holds a plain pointer to this object, so it is cleared before the members go.
    m_source->SetDelegate(nullptr);
}

void LocationManager::attach()
{
    m_source->SetDelegate(this);
    // A position the source already knows fills the coordinate but leaves the status at 0, so
    // currentLocation can hold a real position before getStatus returns 1.
    if (const std::optional<LocationSource::Coordinate> known = m_source->GetLocation())
        m_coordinate = GeoCoordinate{known->latitude, known->longitude};
}

bool LocationManager::isSupported()
{
    return LocationSource::ServicesEnabled();
}

// The id becomes decimal text, which toRegion reads back. Ids outside the 32-bit range do not
// survive the round trip, because toRegion clamps them.
LocationSource::CircularRegion LocationManager::toCLCircularRegion(const GeoRegion& _region)
{
    return LocationSource::CircularRegion{std::to_string(static_cast<long>(_region.id)), _region.latitude,
                                          _region.longitude, static_cast<double>(_region.radius)};
}

GeoRegion LocationManager::toRegion(const LocationSource::CircularRegion& _region)
{
    // Read as a 32-bit number: leading digits count, out-of-range values clamp, anything else is 0.
    long long id = std::strtoll(_region.identifier.c_str(), nullptr, 10);
    // "42abc" gives 42, "abc" gives 0 and "9999999999" gives 2147483647.
    id = std::clamp<long long>(id, INT32_MIN, INT32_MAX);
    const double radius = std::trunc(_region.radius);
    // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
    // A radius of 150.9 becomes 150, 3e9 becomes 2147483647, and infinity or NaN becomes 0.
    const int32_t metres = std::isfinite(radius) ? static_cast<int32_t>(std::clamp(radius, -2147483648.0, 2147483647.0)) : 0;
    return GeoRegion{static_cast<int64_t>(id), _region.latitude, _region.longitude, metres};
}

void LocationManager::startUpdating()
{
    m_source->StartUpdating();
}

void LocationManager::stopUpdating()
{
    m_source->StopUpdating();
    // The last coordinate stays readable through currentLocation.
    m_status = 0;
}

void LocationManager::setDistanceFilter(float _metres)
{
    // 0.5 turns the filter off, and so does NaN, because its comparison is false.
    m_source->SetDistanceFilter(_metres >= 1.0f ? _metres : LocationSource::kDistanceFilterNone);
}

void LocationManager::setAccuracy(int32_t _level)
{
    m_source->SetDesiredAccuracy(_level == 0   ? LocationSource::kAccuracyKilometer
                                 : _level == 2 ? LocationSource::kAccuracyBest
                                               : LocationSource::kAccuracyHundredMeters);
}

void LocationManager::startMonitoringForRegions(const std::vector<GeoRegion>& _regions)
{
    for (const GeoRegion& region : _regions)
        m_source->StartMonitoring(toCLCircularRegion(region));
    TARNEL_LOG(kTag, lang::log::Info, "startMonitoringForRegions: number of regions to monitor: %zu", _regions.size());
}

void LocationManager::stopMonitoringAllRegions()
{
    for (const LocationSource::CircularRegion& region : m_source->GetMonitoredRegions())
        m_source->StopMonitoring(region.identifier);
    TARNEL_LOG(kTag, lang::log::Info, "stopMonitoringAllRegions");
}

int32_t LocationManager::numOfMonitoredRegions() const
{
    return static_cast<int32_t>(m_source->GetMonitoredRegions().size());
}

void LocationManager::DidUpdateLocation(const LocationSource::Coordinate& _location)
{
    // Stored before the listeners run, so one that asks for the status or the location during the
    // call gets the new values.
    m_coordinate = GeoCoordinate{_location.latitude, _location.longitude};
    m_status = 1;
    if (m_parent == nullptr)
        return;
    // Listeners must not add to or remove from m_listeners during a call, as that would invalidate
    // this loop. The same holds for the other event loops below.
    for (LocationListener* listener : m_parent->m_listeners)
        listener->onLocationChanged(m_coordinate);
}

// Every error resets the status, but only code 1 stops the updates and reaches the listeners.
// After any other code the source keeps running, and the next position sets the status back to 1.
void LocationManager::DidFail(int _code, const std::string& _description)
{
    m_status = 0;
    TARNEL_LOG(kTag, lang::log::Error, "Error: %s", _description.c_str());
    if (_code != 1)
        return;
    stopUpdating();
    if (m_parent == nullptr)
        return;
    for (LocationListener* listener : m_parent->m_listeners)
        listener->onLocationError();
}

void LocationManager::DidEnterRegion(const LocationSource::CircularRegion& _region)
{
    if (m_parent == nullptr)
        return;
    const GeoRegion region = toRegion(_region);
    for (LocationListener* listener : m_parent->m_listeners)
        listener->onRegionEntered(region);
}

void LocationManager::DidExitRegion(const LocationSource::CircularRegion& _region)
{
    if (m_parent == nullptr)
        return;
    const GeoRegion region = toRegion(_region);
    for (LocationListener* listener : m_parent->m_listeners)
        listener->onRegionExited(region);
}

// Logged only; listeners are not told that monitoring failed.
void LocationManager::DidFailMonitoring(const LocationSource::CircularRegion& _region, const std::string&)
{
    TARNEL_LOG(kTag, lang::log::Error, "monitoringDidFailForRegion: %s", _region.identifier.c_str());
}

} // namespace pf
