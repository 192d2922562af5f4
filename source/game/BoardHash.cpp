/*
 * Boils the board and its forecast down to one number by feeding their fields, in a fixed order,
 * through a running hash. The order and the width of each field are part of the result, so
 * changing either changes the hash.
 */
#include "source/game/BoardHash.h"

#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

// FNV-1a fed whole values, least significant byte first, so the hash does not
// depend on the machine's byte order.
class Fnv1a {
public:
    template <typename T>
    void Add(T _value)
    {
        // The unsigned copy gives negative values a fixed bit pattern: a row of -1 feeds the bytes
        // FF FF, and 0x1234 feeds 34, then 12.
        auto bits = static_cast<std::make_unsigned_t<T>>(_value);
        for (size_t i = 0; i < sizeof(T); ++i) {
            m_hash = (m_hash ^ uint8_t(bits & 0xFF)) * kPrime;
            bits = static_cast<decltype(bits)>(bits >> 4 >> 4);
        }
    }
    void Add(PositionTemplate<short> _cell)
    {
        Add(_cell.x);
        Add(_cell.y);
    }
    void Add(const BubbleBase::BubbleType& _type)
    {
        Add(_type.kind);
        Add(_type.colour);
        Add(_type.flags);
        Add(uint8_t(_type.marker));
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = kOffsetBasis;
};

} // namespace

uint64_t ComputeBoardHash(const PuzzleBoardModel& _model)
{
    Fnv1a hash;
    for (const auto& [cell, entry] : _model.GetGrid().GetEntries()) {
        // Empty grid entries and bubbles that are not on the board leave no trace in the hash.
        if (entry.value == nullptr || !entry.value->IsOnBoard())
            continue;
        hash.Add(cell);
        hash.Add(entry.value->GetType());
    }
    const PuzzleBoardForecaster& forecast = _model.GetForecaster();
    for (short row = 0; row < forecast.GetHeight(); ++row) {
        for (short column = 0; column < forecast.GetWidth(); ++column) {
            const ForecastCell& cell = forecast.GetCell({column, row});
            if (cell.IsEmpty())
                continue;
            // Empty cells are skipped, so the position is hashed too; without it the same bubble
            // in column 2 or 3 would give the same result.
            hash.Add(PositionTemplate<short>(column, row));
            hash.Add(cell.type);
        }
    }
    hash.Add(forecast.GetRowShift());
    return hash.Get();
}

std::string FormatBoardHash(uint64_t _hash)
{
    // Sixteen digits and the terminating zero; 0xAB becomes 00000000000000ab.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(_hash));
    return text;
}

} // namespace Kelvane::Fizzgrove
