#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstdint>
#include <map>
#include <string>

namespace zcs {

// A session property value: text, bool, 64-bit integer or double, or none when
// default-constructed. Reading it as another type throws zcs::Exception.
class Variant {
public:
    enum Type : int32_t { NONE = 0, STRING = 1, BOOL = 2, INT = 3, DOUBLE = 4 };

    Variant() = default;
    Variant(const std::string& _value) : m_type(STRING), m_text(_value) {}
    Variant(const char* _value) : Variant(std::string(_value)) {}
    Variant(bool _value) : m_type(BOOL) { m_value.b = _value; }
    Variant(int64_t _value) : m_type(INT) { m_value.i = _value; }
    Variant(int32_t _value) : Variant(static_cast<int64_t>(_value)) {}
    Variant(double _value) : m_type(DOUBLE) { m_value.d = _value; }

    int32_t getType() const { return m_type; }
    const std::string& getString() const;
    bool getBool() const;
    int64_t getInt() const;
    double getDouble() const;

    // Throws zcs::Exception "Invalid type for Variant" unless the type is _wanted.
    void checkType(int32_t _wanted) const;

private:
    int32_t m_type = NONE;
    std::string m_text;
    union {
        bool b;
        int64_t i;
        double d;
    } m_value{.i = 0};
};

namespace core {

// The properties as one JSON object in name order; a value of no known type is
// left out (with a debug line).
util::JSON variantMapToJson(const std::map<std::string, Variant>& _properties);

} // namespace core

} // namespace zcs
