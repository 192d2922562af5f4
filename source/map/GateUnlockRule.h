#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class GateProgress;
struct MapGate;

// When an area's gate may open and how it is marked open.
class GateUnlockRule {
public:
    // The waiting time is over (a time equal to the stamp counts), the gold paid
    // reaches the price, or enough friends have helped. _now in seconds.
    static bool IsMet(const MapGate& _gate, const GateProgress& _progress, uint32_t _now);
    static bool IsMet(const MapGate& _gate, const GateProgress& _progress);
    // Both states become open; the progress keeps _unlocked as its unlocked flag.
    static void SetUnlocked(MapGate& _gate, GateProgress& _progress, bool _unlocked);
};

} // namespace Kelvane::Fizzgrove
