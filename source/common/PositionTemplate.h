#pragma once
#include <concepts>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// A pair of coordinates. As a board cell (PositionTemplate<short>) x is the
// column and y the row: row 0 is the top row, rows grow downwards and negative
// rows lie above the board. Cell arithmetic wraps within 16 bits.
template <typename T>
struct PositionTemplate {
    T x;
    T y;

    constexpr PositionTemplate() : x(0), y(0) {}
    constexpr PositionTemplate(T _x, T _y) : x(_x), y(_y) {}

    bool operator==(const PositionTemplate&) const = default;
    // The position moved by an offset, e.g. a linked bubble's child cell.
    constexpr PositionTemplate operator+(const PositionTemplate& _offset) const
    {
        return PositionTemplate(T(x + _offset.x), T(y + _offset.y));
    }

    // One 32-bit word: x in the low half, y in the high half.
    uint32_t Pack() const
        requires(sizeof(T) == 2)
    {
        return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
    }
    static PositionTemplate Unpack(uint32_t _packed)
        requires(sizeof(T) == 2)
    {
        return PositionTemplate(T(uint16_t(_packed)), T(uint16_t(_packed >> 16)));
    }
};

} // namespace Kelvane::Fizzgrove
