#pragma once
#include <cstdint>

namespace Kelvane::Engine {

// 8-bit RGBA colour. Packed as a 32-bit value it reads little-endian: r is the
// lowest byte, a the highest.
struct Colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    Colour() = default; // bytes left unset
    // Channels in [0, 1]: each byte is x * 255 truncated.
    Colour(float _r, float _g, float _b, float _a = 1.0f)
        : r(ToByte(_r)), g(ToByte(_g)), b(ToByte(_b)), a(ToByte(_a))
    {
    }
    constexpr Colour(uint8_t _r, uint8_t _g, uint8_t _b, uint8_t _a = 255) : r(_r), g(_g), b(_b), a(_a) {}
    explicit constexpr Colour(uint32_t _packed)
        : r(static_cast<uint8_t>(_packed)), g(static_cast<uint8_t>(_packed >> 8)),
          b(static_cast<uint8_t>(_packed >> 16)), a(static_cast<uint8_t>(_packed >> 24))
    {
    }

    static constexpr Colour White() { return Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)); }

    constexpr uint32_t GetPacked() const
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    float GetR() const { return r * kByteToFloat; }
    float GetG() const { return g * kByteToFloat; }
    float GetB() const { return b * kByteToFloat; }
    float GetA() const { return a * kByteToFloat; }

    // r, g and b times the factor, capped at 255 and truncated; alpha unchanged.
    Colour Scaled(float _factor) const
    {
        return Colour(ScaleByte(r, _factor), ScaleByte(g, _factor), ScaleByte(b, _factor), a);
    }

    bool operator==(const Colour& _o) const { return GetPacked() == _o.GetPacked(); }
    bool operator!=(const Colour& _o) const { return !(*this == _o); }

private:
    static constexpr float kByteToFloat = 0.003921569f;

    // The low 8 bits of the truncated product; values no 32-bit integer holds give 0.
    static uint8_t ToByte(float _x)
    {
        const float scaled = _x * 255.0f;
        return scaled > -2147483648.0f && scaled < 2147483648.0f ? static_cast<uint8_t>(static_cast<int32_t>(scaled))
                                                                : 0;
    }
    static uint8_t ScaleByte(uint8_t _byte, float _factor)
    {
        const float scaled = _byte * _factor;
        return scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<uint8_t>(scaled) : 0;
    }
};

} // namespace Kelvane::Engine
