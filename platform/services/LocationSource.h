#pragma once

#include "platform/services/RunLoop.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// The machine's location service. These machines have no positioning hardware, so positions come
// from the setting KELVANE_LOCATION: a fixed position "latitude,longitude", "denied" (the player
// refused access), "unavailable" (services are on but find no position), or the path of a script
// of positions, one line each, timed in seconds after the first start:
//
//     # seconds  latitude  longitude      or: seconds error CODE
//     0    52.5200  13.4050
//     2.5  52.5210  13.4050
//     6    error 1                        (access withdrawn after a fix)
//
// Without the setting location services are off. Like a real service it monitors at most
// kMaxMonitoredRegions regions, each with a radius above 0 and up to kMaxRegionRadius metres
// around a valid centre; another region is not monitored and its failure is reported. Positions,
// errors and failures reach the delegate from the main run loop.
class LocationSource
{
public:
    struct Coordinate
    {
        double latitude;
        double longitude;
    };
    struct CircularRegion
    {
        std::string identifier;
        double latitude;
        double longitude;
        double radius; // metres
    };
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void DidUpdateLocation(const Coordinate& _location) = 0;
        // Code 1 is access denied; 0 a position could not be had.
        virtual void DidFail(int _code, const std::string& _description) = 0;
        virtual void DidEnterRegion(const CircularRegion& _region) = 0;
        virtual void DidExitRegion(const CircularRegion& _region) = 0;
        // The region could not be monitored.
        virtual void DidFailMonitoring(const CircularRegion& _region, const std::string& _description) = 0;
    };

    static constexpr std::size_t kMaxMonitoredRegions = 20;
    static constexpr double kMaxRegionRadius = 200000.0;

    // The accuracy constants, in metres (best is negative).
    static constexpr double kAccuracyBest = -1.0;
    static constexpr double kAccuracyHundredMeters = 100.0;
    static constexpr double kAccuracyKilometer = 1000.0;
    static constexpr double kDistanceFilterNone = -1.0;

    // Whether the setting gives positions (location services are on).
    static bool ServicesEnabled();

    LocationSource();
    ~LocationSource();
    LocationSource(const LocationSource&) = delete;
    LocationSource& operator=(const LocationSource&) = delete;

    void SetDelegate(Delegate* _delegate) { m_delegate = _delegate; }
    void SetDesiredAccuracy(double _metres) { m_desiredAccuracy = _metres; }
    double GetDesiredAccuracy() const { return m_desiredAccuracy; }
    // Positions closer than this to the last one reported are not reported.
    void SetDistanceFilter(double _metres) { m_distanceFilter = _metres; }
    double GetDistanceFilter() const { return m_distanceFilter; }

    // The last position known, a fixed setting's at once.
    std::optional<Coordinate> GetLocation() const { return m_location; }

    void StartUpdating();
    void StopUpdating();
    // A region's side is taken from the position known when it starts; crossings are reported.
    // A region past the limit or out of range is reported failed instead (its identifier is
    // replaced when it was monitored).
    void StartMonitoring(const CircularRegion& _region);
    void StopMonitoring(const std::string& _identifier);
    std::vector<CircularRegion> GetMonitoredRegions() const;

    // A position or an error as the service finds it (the setting's feed, or a test).
    void Deliver(const Coordinate& _location);
    void DeliverError(int _code);

    // Metres between two positions on the Earth's mean sphere.
    static double Distance(const Coordinate& _a, const Coordinate& _b);

private:
    struct Step
    {
        double seconds;
        std::optional<Coordinate> location;
        int error;
    };
    struct Monitored
    {
        CircularRegion region;
        std::optional<bool> inside;
    };
    struct Setting
    {
        bool enabled = false; // services are on
        bool denied = false;
        bool unavailable = false;
        bool fixed = false; // one position, known from the start
        std::vector<Step> steps;
    };
    static Setting ReadSetting();
    void StartFeed();

    Delegate* m_delegate = nullptr;
    double m_desiredAccuracy = kAccuracyBest;
    double m_distanceFilter = kDistanceFilterNone;
    std::optional<Coordinate> m_location;
    std::optional<Coordinate> m_lastReported;
    std::vector<Monitored> m_regions;
    bool m_updating = false;
    bool m_feedStarted = false;
    std::vector<RunLoop::TimerId> m_timers;
};

} // namespace Kelvane::Platform
