/*
 * Plays the positions and errors of the KELVANE_LOCATION setting to a delegate through timers on
 * the main run loop. ReadSetting turns the setting into timed steps; starting updates or
 * monitoring calls StartFeed, which sets the timers once per object. Deliver stores a position,
 * reports region crossings, and then reports the position itself if updates are on and the
 * distance filter lets it pass. The timers hold this object's address, so the destructor cancels
 * them; stopping updates leaves the feed running for the monitored regions.
 */
#include "platform/services/LocationSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

namespace Kelvane::Platform {

namespace {

constexpr double kEarthRadiusMetres = 6371000.0;

bool ValidCoordinate(double _latitude, double _longitude)
{
    return std::isfinite(_latitude) && std::isfinite(_longitude) && std::fabs(_latitude) <= 90.0
           && std::fabs(_longitude) <= 180.0;
}

} // namespace

LocationSource::Setting LocationSource::ReadSetting()
{
    Setting read;
    const char* setting = std::getenv("KELVANE_LOCATION");
    if (setting == nullptr || setting[0] == '\0')
        return read;
    const std::string text = setting;
    if (text == "denied") {
        read.enabled = read.denied = true;
        return read;
    }
    if (text == "unavailable") {
        read.enabled = read.unavailable = true;
        return read;
    }
    double latitude = 0.0;
    double longitude = 0.0;
    char rest = 0;
    // The last %c catches leftovers: "52.5,13.4" converts two values and is a position, while
    // "52.5,13.4x" converts three and is tried as a script path. A pair out of range leaves
    // services off.
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &latitude, &longitude, &rest) == 2) {
        if (ValidCoordinate(latitude, longitude)) {
            // The constructor takes the front step when fixed is set, so the two must be set
            // together.
            read.enabled = read.fixed = true;
            read.steps.push_back(Step{0.0, Coordinate{latitude, longitude}, 0});
        }
        return read;
    }
    std::ifstream script(text);
    if (!script) {
        std::fprintf(stderr, "ERROR: KELVANE_LOCATION: no position and no script file\n");
        return read;
    }
    read.enabled = true;
    int number = 0;
    for (std::string line; std::getline(script, line);) {
        // Counted before blank and comment lines are skipped, so an error names the line's true
        // place in the script.
        ++number;
        std::istringstream fields(line);
        double seconds = 0.0;
        std::string first;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        Step step{0.0, std::nullopt, 0};
        bool good = static_cast<bool>(fields >> seconds >> first) && std::isfinite(seconds) && seconds >= 0.0;
        if (good && first == "error") {
            good = static_cast<bool>(fields >> step.error);
        } else if (good) {
            // The word was read as text because it may be "error"; as a latitude it must be a
            // number to its end, so "52.5x" drops the line.
            char* end = nullptr;
            latitude = std::strtod(first.c_str(), &end);
            good = *end == '\0' && static_cast<bool>(fields >> longitude) && ValidCoordinate(latitude, longitude);
            step.location = Coordinate{latitude, longitude};
        }
        if (!good) {
            std::fprintf(stderr, "ERROR: location script line %d: not \"seconds latitude longitude\"\n", number);
            continue;
        }
        step.seconds = seconds;
        read.steps.push_back(step);
    }
    return read;
}

bool LocationSource::ServicesEnabled()
{
    return ReadSetting().enabled;
}

LocationSource::LocationSource()
{
    // A fixed position is known from the start.
    if (const Setting setting = ReadSetting(); setting.fixed)
        m_location = setting.steps.front().location;
}

LocationSource::~LocationSource()
{
    for (const RunLoop::TimerId timer : m_timers)
        RunLoop::Main().CancelTimer(timer);
}

void LocationSource::StartFeed()
{
    if (m_feedStarted)
        return;
    const Setting setting = ReadSetting();
    if (!setting.enabled)
        return;
    // Set only once services are found on, so a start made while they are off can be tried again
    // later.
    m_feedStarted = true;
    if (setting.denied || setting.unavailable) {
        const int code = setting.denied ? 1 : 0;
        m_timers.push_back(RunLoop::Main().AddTimer(0.0, false, [this, code] { DeliverError(code); }));
        return;
    }
    // Each step is timed from this moment, not from the step before: 0, 2.5 and 6 fire at those
    // seconds.
    for (const Step& step : setting.steps) {
        m_timers.push_back(RunLoop::Main().AddTimer(step.seconds, false, [this, step] {
            if (step.location)
                Deliver(*step.location);
            else
                DeliverError(step.error);
        }));
    }
}

void LocationSource::StartUpdating()
{
    m_updating = true;
    // A position already known is told again, as the system does on a start.
    if (m_location && m_feedStarted)
        m_timers.push_back(RunLoop::Main().AddTimer(0.0, false, [this] {
            // Asked again when the timer fires, since updates may have stopped or the delegate
            // changed meanwhile. This report does not go through the distance filter.
            if (m_updating && m_location && m_delegate != nullptr)
                m_delegate->DidUpdateLocation(*m_location);
        }));
    // Comes after the check above, so on a first start a fixed position is told once, by its feed
    // step, and not twice.
    StartFeed();
}

void LocationSource::StopUpdating()
{
    m_updating = false;
    // With no last report to measure from, the first position after a restart passes the distance
    // filter.
    m_lastReported.reset();
}

void LocationSource::StartMonitoring(const CircularRegion& _region)
{
    // Removing the old region first keeps identifiers unique and frees its place: with 20
    // monitored, a replacement finds 19 and is accepted.
    StopMonitoring(_region.identifier);
    // The radius test below is written as a negated comparison so that a NaN radius is refused
    // too.
    const char* refusal = nullptr;
    if (m_regions.size() >= kMaxMonitoredRegions)
        refusal = "too many regions monitored";
    else if (!ValidCoordinate(_region.latitude, _region.longitude) || !(_region.radius > 0.0)
             || _region.radius > kMaxRegionRadius)
        refusal = "the region is out of range";
    if (refusal != nullptr) {
        m_timers.push_back(RunLoop::Main().AddTimer(0.0, false, [this, _region, refusal] {
            if (m_delegate != nullptr)
                m_delegate->DidFailMonitoring(_region, refusal);
        }));
        return;
    }
    // With no position known the side stays unset; the first delivery then records it without
    // reporting a crossing.
    Monitored monitored{_region, std::nullopt};
    if (m_location)
        monitored.inside = Distance(*m_location, Coordinate{_region.latitude, _region.longitude}) <= _region.radius;
    m_regions.push_back(monitored);
    StartFeed();
}

void LocationSource::StopMonitoring(const std::string& _identifier)
{
    m_regions.erase(std::remove_if(m_regions.begin(), m_regions.end(),
                                   [&](const Monitored& _m) { return _m.region.identifier == _identifier; }),
                    m_regions.end());
}

std::vector<LocationSource::CircularRegion> LocationSource::GetMonitoredRegions() const
{
    std::vector<CircularRegion> regions;
    for (const Monitored& monitored : m_regions)
        regions.push_back(monitored.region);
    return regions;
}

void LocationSource::Deliver(const Coordinate& _location)
{
    m_location = _location;
    // The delegate may stop monitoring while it hears of a crossing: the list is read from a copy.
    const std::vector<Monitored> regions = m_regions;
    for (const Monitored& monitored : regions) {
        const bool inside =
            Distance(_location, Coordinate{monitored.region.latitude, monitored.region.longitude}) <= monitored.region.radius;
        // Looked up again in the live list, because an earlier callback may have removed this
        // region or shifted the others.
        auto kept = std::find_if(m_regions.begin(), m_regions.end(),
                                 [&](const Monitored& _m) { return _m.region.identifier == monitored.region.identifier; });
        if (kept == m_regions.end())
            continue;
        const std::optional<bool> before = kept->inside;
        // Stored before the delegate is called: a callback may change m_regions and leave kept
        // dangling.
        kept->inside = inside;
        if (!before.has_value() || *before == inside || m_delegate == nullptr)
            continue;
        if (inside)
            m_delegate->DidEnterRegion(monitored.region);
        else
            m_delegate->DidExitRegion(monitored.region);
    }
    if (!m_updating || m_delegate == nullptr)
        return;
    // Measured from the last reported position, so small moves add up: with a filter of 10, points
    // 6 and 12 metres away give one report, at 12. A filter of 0 or less lets every position
    // through.
    if (m_lastReported && m_distanceFilter > 0.0 && Distance(*m_lastReported, _location) < m_distanceFilter)
        return;
    m_lastReported = _location;
    m_delegate->DidUpdateLocation(_location);
}

// A script may give any code; it is passed on unchanged, and all but 1 read "location unknown".
void LocationSource::DeliverError(int _code)
{
    if (m_delegate != nullptr)
        m_delegate->DidFail(_code, _code == 1 ? "location access denied" : "location unknown");
}

double LocationSource::Distance(const Coordinate& _a, const Coordinate& _b)
{
    const double toRadians = std::numbers::pi / 180.0;
    const double dLatitude = (_b.latitude - _a.latitude) * toRadians;
    const double dLongitude = (_b.longitude - _a.longitude) * toRadians;
    // The haversine formula, which stays exact for points close together: 0.001 degrees of
    // latitude gives about 111 metres.
    const double h = std::sin(dLatitude / 2) * std::sin(dLatitude / 2)
                     + std::cos(_a.latitude * toRadians) * std::cos(_b.latitude * toRadians) * std::sin(dLongitude / 2)
                           * std::sin(dLongitude / 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would return NaN.
    return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace Kelvane::Platform
