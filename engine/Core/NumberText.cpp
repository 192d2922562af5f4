/*
 * Converts between numbers and text without the C library's number formatting or its locale.
 * Integers of both widths share one parser and one writer template. ParseFloat gathers the digits
 * as a whole number with a decimal exponent and scales once at the end. FloatToText works the
 * other way from the float's bits, splitting them into an integer part, written by IntToString,
 * and a fixed-point fraction.
 */
#include "engine/Core/NumberText.h"

#include <bit>
#include <cfloat>
#include <cstring>

namespace Kelvane::Engine {

namespace {

bool IsDigit(char _c) { return _c >= '0' && _c <= '9'; }

template <typename Signed, typename Unsigned>
Signed ParseSigned(const char* _text)
{
    if (_text == nullptr)
        return 0;
    const bool negative = *_text == '-';
    if (negative)
        ++_text;
    Unsigned value = 0; // unsigned so that overflow wraps instead of being undefined
    for (; IsDigit(*_text); ++_text)
        value = value * 10 + static_cast<Unsigned>(*_text - '0');
    // Negating while unsigned lets the most negative value through: "-2147483648" gathers
    // 2147483648, which negates to itself and converts to INT32_MIN.
    return static_cast<Signed>(negative ? Unsigned(0) - value : value);
}

// Writes the lowest digit first and then reverses the digits in place. Outside base 10 a negative
// value loses its sign: -255 in base 16 gives "ff".
template <typename Signed>
char* SignedToString(Signed _value, char* _buffer, int32_t _base)
{
    char* out = _buffer;
    if (_base < 2 || _base > 16) {
        *out = 0;
        return _buffer;
    }
    if (_value < 0 && _base == 10)
        *out++ = '-';
    char* first = out;
    // Remainders of a negative value are negative: their magnitude picks the digit,
    // which also keeps the most negative value from overflowing.
    Signed rest = _value;
    // The test comes last so that 0 still writes one digit.
    do {
        const Signed remainder = rest % _base;
        *out++ = "0123456789abcdef"[remainder < 0 ? -remainder : remainder];
        rest /= _base;
    } while (rest != 0);
    *out = 0;
    for (char* last = out - 1; first < last; ++first, --last) {
        const char swap = *first;
        *first = *last;
        *last = swap;
    }
    return _buffer;
}

// Digits past this only move the exponent: the float has lost them already, and
// accumulating them would overflow long texts to infinity.
constexpr float kAccumulationLimit = 1e30f;
// Exponent digits saturate here, far outside the range that can be scaled.
constexpr int32_t kExponentLimit = 100000;

// Raises 10 by repeated squaring: an exponent of 5 is binary 101, so the value is scaled by 10 and
// by 10^4. Negative exponents divide because 10 is exact in a float and 0.1 is not: 25 with -1
// gives exactly 2.5.
float ScaleByPowerOfTen(float _value, int32_t _exponent)
{
    float factor = 10.0f;
    const bool divide = _exponent < 0;
    for (uint32_t bits = static_cast<uint32_t>(divide ? -_exponent : _exponent); bits != 0; bits >>= 1) {
        if ((bits & 1) != 0)
            _value = divide ? _value / factor : _value * factor;
        factor *= factor;
    }
    return _value;
}

} // namespace

int32_t ParseInt(const char* _text) { return ParseSigned<int32_t, uint32_t>(_text); }

int64_t ParseInt64(const char* _text) { return ParseSigned<int64_t, uint64_t>(_text); }

float ParseFloat(const char* _text, const char** _end)
{
    const char* p = _text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    float sum = 0.0f;
    int32_t exponent = 0;
    bool anyDigit = false;
    for (; IsDigit(*p); ++p, anyDigit = true) {
        if (sum < kAccumulationLimit)
            sum = sum * 10.0f + static_cast<float>(*p - '0');
        else if (exponent < kExponentLimit)
            ++exponent;
    }
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p, anyDigit = true) {
            // Each fraction digit taken in lowers the exponent: "12.5" becomes 125 with exponent
            // -1. Once the sum reaches the limit, further fraction digits are skipped and leave
            // the exponent alone.
            if (sum < kAccumulationLimit && exponent > -kExponentLimit) {
                sum = sum * 10.0f + static_cast<float>(*p - '0');
                --exponent;
            }
        }
    }
    // Here _end is already past any white space, sign and point, so its having moved does not
    // prove that a number was read.
    if (!anyDigit) {
        if (_end != nullptr)
            *_end = p;
        return 0.0f;
    }
    if (negative)
        sum = -sum;

    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        int32_t written = 0;
        // A value below the limit grows to at most 999999, so neither this nor the sum with the
        // earlier exponent can overflow.
        for (; IsDigit(*p); ++p)
            written = written < kExponentLimit ? written * 10 + (*p - '0') : written;
        exponent += negativeExponent ? -written : written;
    }
    if (_end != nullptr)
        *_end = p;

    // The test sees the combined exponent: "1.5e129" counts as 15 with exponent 128 and is still
    // scaled.
    if (exponent < -125 || exponent > 128)
        return FLT_MAX;
    // Zero stays zero: scaling it by a power that overflows to infinity would give NaN.
    return sum == 0.0f ? sum : ScaleByPowerOfTen(sum, exponent);
}

char* FloatToText(char* _buffer, int32_t _decimals, float _value)
{
    const auto bits = std::bit_cast<uint32_t>(_value);
    // The mask drops the sign, so negative zero also writes "0".
    if ((bits & 0x7FFFFFFFu) == 0)
        return std::strcpy(_buffer, "0");
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    // Infinities and NaN have exponent 128 here and take this branch too.
    if (exponent > 30)
        return std::strcpy(_buffer, "<too large>");
    if (exponent < -23)
        return std::strcpy(_buffer, "0.0");

    constexpr uint32_t kOne = 1u << 24; // the fraction is fixed point in units of 2^-24
    const uint32_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    uint32_t integer = 0;
    uint32_t fraction = 0;
    // The mantissa is the magnitude times 2^(23 - exponent). For 2.5 the exponent is 1 and the
    // mantissa 10485760: shifted right by 22 it gives 2, and shifted left by 2 and masked it gives
    // 8388608, half of kOne. At exponent 30 the left shift is 7, so the integer stays within 31
    // bits and fits int32_t.
    if (exponent > 22) {
        integer = mantissa << (exponent - 23);
    } else if (exponent >= 0) {
        integer = mantissa >> (23 - exponent);
        fraction = (mantissa << (exponent + 1)) & (kOne - 1);
    } else {
        fraction = mantissa >> (-exponent - 1);
    }

    char* out = _buffer;
    if ((bits & 0x80000000u) != 0)
        *out++ = '-';
    IntToString(static_cast<int32_t>(integer), out, 10);
    out += std::strlen(out);
    if (fraction != 0) {
        *out++ = '.';
        char* point = out - 1;
        for (int32_t i = 0; i < _decimals; ++i) {
            // The fraction is below 2^24, so ten times it fits 32 bits, and the whole part of the
            // result is the next digit.
            fraction *= 10;
            *out++ = static_cast<char>('0' + fraction / kOne);
            fraction %= kOne;
        }
        // Keeps at least one digit after the point: 0.001 with two decimals writes "0.0".
        while (out - 1 > point + 1 && out[-1] == '0')
            --out;
    }
    *out = 0;
    return _buffer;
}

char* IntToString(int32_t _value, char* _buffer, int32_t _base) { return SignedToString(_value, _buffer, _base); }

char* Int64ToString(int64_t _value, char* _buffer, int32_t _base) { return SignedToString(_value, _buffer, _base); }

} // namespace Kelvane::Engine
