#pragma once
#include "engine/Core/String.h"

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

// Reading the fields of save records from JSON that may come from an old, damaged
// or edited file. Numbers are taken from integers, reals and booleans; anything
// else gives the fallback. A number outside the field's range is clamped to it.
namespace Kelvane::Fizzgrove::SaveJson {

// The member, or null when the value is not an object or lacks it.
const Json::Value* Find(const Json::Value& _object, const char* _key);
// The value as a number, false when it is none (or not a finite real).
bool AsNumber(const Json::Value& _value, long double& _number);

template <typename T>
T Clamp(long double _number)
{
    static_assert(std::is_arithmetic_v<T>);
    if constexpr (std::is_same_v<T, bool>) {
        return _number != 0;
    } else {
        if (_number <= (long double)std::numeric_limits<T>::lowest())
            return std::numeric_limits<T>::lowest();
        if (_number >= (long double)std::numeric_limits<T>::max())
            return std::numeric_limits<T>::max();
        return T(_number);
    }
}

// _value + _amount held to T's range: a counter read from a save or an answer may
// already stand at its limit, and one more must not wrap it.
template <typename T, typename A>
T AddSaturating(T _value, A _amount)
{
    return Clamp<T>((long double)_value + (long double)_amount);
}

template <typename T>
T Read(const Json::Value& _object, const char* _key, T _fallback)
{
    const Json::Value* value = Find(_object, _key);
    long double number = 0;
    return value && AsNumber(*value, number) ? Clamp<T>(number) : _fallback;
}

// The member when it is a JSON boolean, else the fallback.
bool ReadBool(const Json::Value& _object, const char* _key, bool _fallback);
// The member when it is a JSON string, else the fallback.
Engine::String ReadText(const Json::Value& _object, const char* _key, const Engine::String& _fallback);
// The member when it is an array, else an empty array.
const Json::Value& ReadArray(const Json::Value& _object, const char* _key);

inline Json::Value Text(const Engine::String& _text) { return Json::Value(_text.CStr()); }
inline Json::Value Number(uint32_t _value) { return Json::Value(Json::UInt(_value)); }
inline Json::Value Number(int32_t _value) { return Json::Value(Json::Int(_value)); }
inline Json::Value Number(uint64_t _value) { return Json::Value(Json::UInt64(_value)); }
inline Json::Value Number(int64_t _value) { return Json::Value(Json::Int64(_value)); }

// The values as a JSON array of numbers.
template <typename Container>
Json::Value NumberList(const Container& _values)
{
    Json::Value list(Json::arrayValue);
    for (auto value : _values)
        list.append(Number(value));
    return list;
}

// The numbers of the member array, each clamped to T; other elements are skipped.
template <typename T>
std::vector<T> ReadNumbers(const Json::Value& _object, const char* _key)
{
    std::vector<T> values;
    for (const Json::Value& element : ReadArray(_object, _key)) {
        long double number = 0;
        if (AsNumber(element, number))
            values.push_back(Clamp<T>(number));
    }
    return values;
}

} // namespace Kelvane::Fizzgrove::SaveJson
