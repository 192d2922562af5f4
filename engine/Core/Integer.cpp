#include "engine/Core/Integer.h"

namespace Kelvane::Engine {

namespace {
// Digit value of _c, or 16 for a byte that is no digit in any base used here.
uint32_t DigitValue(char _c)
{
    if (_c >= '0' && _c <= '9')
        return static_cast<uint32_t>(_c - '0');
    if (_c >= 'a' && _c <= 'f')
        return static_cast<uint32_t>(_c - 'a' + 10);
    if (_c >= 'A' && _c <= 'F')
        return static_cast<uint32_t>(_c - 'A' + 10);
    return 16;
}
} // namespace

int32_t Integer::CompareTo(const Object& _other) const
{
    // Wrapping subtraction, as the 32-bit difference is the result.
    return static_cast<int32_t>(static_cast<uint32_t>(m_value) -
                                static_cast<uint32_t>(static_cast<const Integer&>(_other).m_value));
}

bool Integer::Equals(const Object& _other) const
{
    return _other.GetClass() == GetClass() && static_cast<const Integer&>(_other).m_value == m_value;
}

String Integer::ToString() const { return String::FromInt(m_value); }

int32_t Integer::Parse(const String& _text)
{
    const char* p = _text.CStr();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t base = 10;
    if (p[0] == '0' && p[1] == 'x') {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && p[1] >= '0' && p[1] <= '7') {
        base = 8;
        ++p;
    }
    uint32_t value = 0; // wraps on overflow
    for (uint32_t digit = DigitValue(*p); digit < base; digit = DigitValue(*++p))
        value = value * base + digit;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

} // namespace Kelvane::Engine
