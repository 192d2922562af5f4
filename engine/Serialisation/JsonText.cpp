/*
 * Turns JSON text into the engine's own tree in two stages: FileUtils parses it into a
 * Json::Value, then Convert copies that into JsonValue nodes. Convert and ConvertChunk call each
 * other once per nesting level. A null result means failure at any depth; each level then deletes
 * its partial chunk and passes the null up, with _error already set.
 */
#include "engine/Serialisation/JsonText.h"

#include "engine/IO/FileUtils.h"
#include "engine/Serialisation/JsonValue.h"

#include <cstring>
#include <string>

namespace Kelvane::Engine {

namespace {

// Engine strings end at a NUL byte: a text holding one could not be kept whole.
bool HoldsNul(const char* _begin, const char* _end)
{
    return std::memchr(_begin, 0, size_t(_end - _begin)) != nullptr;
}

JsonValue* Convert(const Json::Value& _value, String& _error);

JsonChunk* ConvertChunk(const Json::Value& _value, String& _error)
{
    JsonChunk* chunk = new JsonChunk(_value.isObject() ? JsonValue::kObject : JsonValue::kArray);
    for (auto it = _value.begin(); it != _value.end(); ++it) {
        JsonValue* child = Convert(*it, _error);
        if (!child) {
            // Deleting the chunk also deletes the children added so far.
            delete chunk;
            return nullptr;
        }
        chunk->AddChild(child);
        if (!_value.isObject())
            continue;
        const std::string name = it.name();
        if (HoldsNul(name.data(), name.data() + name.size())) {
            _error = "member name with a NUL byte";
            // The child already belongs to the chunk, so it must not be deleted separately.
            delete chunk;
            return nullptr;
        }
        child->SetName(String(name.c_str()));
    }
    return chunk;
}

JsonValue* Convert(const Json::Value& _value, String& _error)
{
    if (_value.isObject() || _value.isArray())
        return ConvertChunk(_value, _error);
    JsonElement* element = new JsonElement();
    const char* begin = nullptr;
    const char* end = nullptr;
    if (_value.isBool()) {
        element->SetBoolean(_value.asBool());
    } else if (_value.isInt64()) {
        // Integers are tested before other numbers: 3 is stored as an integer, while 2.5 and
        // 9223372036854775808, one past the int64_t range, become floats.
        element->SetInteger(_value.asInt64());
    } else if (_value.isNumeric()) {
        element->SetFloat(_value.asFloat());
    } else if (_value.getString(&begin, &end)) {
        if (HoldsNul(begin, end)) {
            _error = "string with a NUL byte";
            delete element;
            return nullptr;
        }
        // The std::string supplies the terminator that c_str() needs for a begin/end range.
        element->SetText(String(std::string(begin, end).c_str()));
    } else {
        element->SetNull();
    }
    return element;
}

} // namespace

JsonValue* ParseJsonText(const char* _text, size_t _length, String& _error)
{
    Json::Value root;
    std::string errors;
    if (!FileUtils::ParseJson(_text, _length, false, root, errors)) {
        _error = errors.c_str();
        return nullptr;
    }
    return Convert(root, _error);
}

} // namespace Kelvane::Engine
