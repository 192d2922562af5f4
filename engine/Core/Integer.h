#pragma once
#include "engine/Core/Class.h"

#include <cstdint>

namespace Kelvane::Engine {

// The boxed 32-bit integer.
class Integer : public Object {
    KELVANE_CLASS(Integer, Object)

public:
    explicit Integer(int32_t _value) : m_value(_value) {}

    int32_t GetValue() const { return m_value; }
    // This value minus the other's; the other must be an Integer.
    int32_t CompareTo(const Object& _other) const override;
    // Equal values of the very same class (a derived class is not equal).
    bool Equals(const Object& _other) const override;
    String ToString() const override;

    // An optional "-", then "0x" for hexadecimal, a leading "0" and an octal digit
    // for octal, else decimal; digits up to the first one the base lacks.
    static int32_t Parse(const String& _text);

private:
    int32_t m_value;
};

} // namespace Kelvane::Engine
