/*
 * Answers which bird a level gets and what a bird kind brings with it, from constant tables
 * indexed by objective, guest bird or kind. The tables are read through one bounds-checked lookup,
 * so a number outside a table gives a fallback value. No state is kept, so the calls may come in
 * any order.
 */
#include "source/game/Characters/BirdKinds.h"

#include <iterator>

namespace Kelvane::Fizzgrove::BirdKinds {

namespace {

constexpr int32_t kObjectiveBirds[] = {1, 10, 6, 6, 12, 8};
// Index: the guest bird; 0 falls back to the objective's bird.
constexpr int32_t kGuestBirds[] = {0, 0, 7, 0, 9, 3, 0, 11, 0, 13, 5, 4, 2, 15, 16, 17};
// Index: the bird kind.
constexpr int32_t kPowerKinds[] = {0, 4, 53, 13, 33, 59, 40, 42, 48, 49, 34, 55, 56, 57, 0, 61, 62, 63, 70};
constexpr const char* kNames[] = {"",       "Quilla", "Tammel", "Orchel", "Lindra",         "Zephra",
                                  "Karro",  "Skeen",  "Flitz",  "Yselde", "Thudo",          "Pimo",
                                  "Ovelia", "Peeplets", "Tuskarch", "HalloweenKarro", "SuperKarro",
                                  "ChristmasKarro", "Dromund"};
constexpr uint32_t kFeatherMarkerOff = 0x5A0C1F01;
constexpr uint32_t kFeatherMarkerOn = 0x5A0C1F02;

template <typename T, size_t N>
T Lookup(const T (&_table)[N], int32_t _index, T _fallback)
{
    // For the six objectives, 5 reads the last entry, while 6 and -1 both give the fallback.
    return _index >= 0 && size_t(_index) < N ? _table[_index] : _fallback;
}

} // namespace

int32_t GetObjectiveBird(int32_t _objectiveType) { return Lookup(kObjectiveBirds, _objectiveType, 1); }

int32_t SelectLevelBird(int32_t _objectiveType, int32_t _guestBird, bool _playingWithGuestBird, bool _endless)
{
    if (_endless)
        return kEndlessBird;
    if (_playingWithGuestBird) {
        const int32_t guest = Lookup(kGuestBirds, _guestBird, 0);
        // Guest 2 gives bird 7, but guests 1, 3, 6 and 8 hold 0 and, like a number above 15, leave
        // the choice to the objective.
        if (guest != 0)
            return guest;
    }
    return GetObjectiveBird(_objectiveType);
}

int32_t GetBirdPowerKind(int32_t _birdKind) { return Lookup(kPowerKinds, _birdKind, 0); }

bool BirdEarnsFeathers(int32_t _birdKind)
{
    switch (_birdKind) {
    // These are exactly the non-zero birds of kGuestBirds, so a guest added there needs its case
    // here too.
    case 2: case 3: case 4: case 5: case 7: case 9: case 11: case 13: case 15: case 16: case 17: return true;
    default: return false;
    }
}

FeatherMarkers GetFeatherMarkers(int32_t _birdKind)
{
    return BirdEarnsFeathers(_birdKind) ? FeatherMarkers{kFeatherMarkerOff, kFeatherMarkerOn} : FeatherMarkers{};
}

Engine::String GetBirdKindName(int32_t _birdKind) { return Engine::String(Lookup(kNames, _birdKind, "")); }

} // namespace Kelvane::Fizzgrove::BirdKinds
