/*
 * Looks up members of untrusted JSON and checks their type before converting, so a missing or
 * mistyped field yields a fallback instead of an error. The templates in the header build on Find
 * and AsNumber.
 */
#include "source/TQNUsers/Save/SaveJson.h"

#include <cmath>

namespace Kelvane::Fizzgrove::SaveJson {

const Json::Value* Find(const Json::Value& _object, const char* _key)
{
    // JsonCpp's find rejects values such as arrays or strings, hence the object test.
    return _object.isObject() ? _object.find(_key, _key + std::char_traits<char>::length(_key)) : nullptr;
}

bool AsNumber(const Json::Value& _value, long double& _number)
{
    switch (_value.type()) {
    case Json::intValue:
        _number = (long double)_value.asInt64();
        return true;
    case Json::uintValue:
        _number = (long double)_value.asUInt64();
        return true;
    case Json::realValue:
        _number = (long double)_value.asDouble();
        // NaN would fail both range tests in Clamp and reach a cast to an integer, which is
        // undefined.
        return std::isfinite(_number);
    case Json::booleanValue:
        _number = _value.asBool() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool ReadBool(const Json::Value& _object, const char* _key, bool _fallback)
{
    const Json::Value* value = Find(_object, _key);
    return value && value->isBool() ? value->asBool() : _fallback;
}

Engine::String ReadText(const Json::Value& _object, const char* _key, const Engine::String& _fallback)
{
    const Json::Value* value = Find(_object, _key);
    return value && value->isString() ? Engine::String(value->asCString()) : _fallback;
}

const Json::Value& ReadArray(const Json::Value& _object, const char* _key)
{
    // Static because a reference to it is returned and must outlive the call.
    static const Json::Value empty(Json::arrayValue);
    const Json::Value* value = Find(_object, _key);
    return value && value->isArray() ? *value : empty;
}

} // namespace Kelvane::Fizzgrove::SaveJson
