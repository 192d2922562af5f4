#include "engine/Serialisation/JsonText.h"

#include "engine/Serialisation/JsonValue.h"

#include <json/reader.h>

#include <memory>

namespace Kelvane::Engine {

namespace {

constexpr int kNestingLimit = 256;

JsonValue* Convert(const Json::Value& _value)
{
    if (_value.isObject() || _value.isArray()) {
        JsonChunk* chunk = new JsonChunk(_value.isObject() ? JsonValue::kObject : JsonValue::kArray);
        if (_value.isObject()) {
            for (auto it = _value.begin(); it != _value.end(); ++it) {
                JsonValue* child = Convert(*it);
                child->SetName(String(it.name().c_str()));
                chunk->AddChild(child);
            }
        } else {
            for (const Json::Value& member : _value)
                chunk->AddChild(Convert(member));
        }
        return chunk;
    }
    JsonElement* element = new JsonElement();
    if (_value.isBool())
        element->SetBoolean(_value.asBool());
    else if (_value.isInt64())
        element->SetInteger(_value.asInt64());
    else if (_value.isNumeric())
        element->SetFloat(_value.asFloat());
    else if (_value.isString())
        element->SetText(String(_value.asCString()));
    else
        element->SetNull();
    return element;
}

} // namespace

JsonValue* ParseJsonText(const char* _text, size_t _length, String& _error)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = kNestingLimit;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(_text, _text + _length, &root, &errors)) {
            _error = errors.c_str();
            return nullptr;
        }
    } catch (const Json::Exception& _exception) {
        // Thrown when the nesting limit is passed.
        _error = _exception.what();
        return nullptr;
    }
    return Convert(root);
}

} // namespace Kelvane::Engine
