/*
 * Implements the document tree: chunks own their children, FindMember looks names up, and
 * ToJsonText prints a node by recursing through its children. AddChild sets the parent and the
 * name flag that printing relies on, so children must be attached through it.
 */
#include "engine/Serialisation/JsonValue.h"

#include "engine/Core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Kelvane::Engine {

namespace {

// Decimals of printed floats.
constexpr int32_t kFloatDecimals = 7;

String FloatText(float _value)
{
    // JSON has no NaN or infinity.
    if (!std::isfinite(_value))
        return String("null");
    char buffer[32];
    // Values that come back as "<too large>" are printed with nine significant digits, enough to
    // tell any two floats apart: 1e20f gives 1.00000002e+20.
    FloatToText(buffer, kFloatDecimals, _value);
    if (std::strcmp(buffer, "<too large>") == 0)
        std::snprintf(buffer, sizeof(buffer), "%.9g", double(_value));
    return String(buffer);
}

} // namespace

String QuoteJsonText(const String& _text)
{
    String quoted("\"");
    char piece[8];
    for (const char* cursor = _text.CStr(); *cursor; ++cursor) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and be escaped as a
        // control character.
        const unsigned char byte = static_cast<unsigned char>(*cursor);
        if (byte == '"' || byte == '\\')
            std::snprintf(piece, sizeof(piece), "\\%c", byte);
        else if (byte < 0x20)
            std::snprintf(piece, sizeof(piece), "\\u%04x", byte);
        else
            std::snprintf(piece, sizeof(piece), "%c", byte);
        quoted += piece;
    }
    quoted += "\"";
    return quoted;
}

JsonValue* JsonValue::FindMember(JsonValue* _container, const String& _key)
{
    if (!_container)
        return nullptr;
    if (_container->m_Kind == kElement)
        return _container->m_Name == _key ? _container : nullptr;
    const JsonChunk* chunk = static_cast<const JsonChunk*>(_container);
    for (uint32_t i = 0; i < chunk->GetChildCount(); ++i) {
        if (chunk->GetChild(i)->m_Name == _key)
            return chunk->GetChild(i);
    }
    return nullptr;
}

// Adds the name unconditionally; the ToJsonText methods decide whether it belongs.
String JsonValue::NamePrefix() const
{
    return QuoteJsonText(m_Name) + ":";
}

JsonChunk::~JsonChunk()
{
    for (JsonValue* child : m_Children)
        delete child;
}

// Takes ownership: the child must not be null or belong to another chunk, or both would delete it.
void JsonChunk::AddChild(JsonValue* _child)
{
    _child->m_pParent = this;
    // Array members print without their names.
    _child->m_bOmitName = IsArray();
    m_Children.Add(_child);
}

String JsonChunk::ToJsonText() const
{
    String text;
    // Only a chunk inside an object prints its name, so in {"a":{"b":1}} the inner one yields
    // "a":{"b":1} and the root stays bare.
    if (m_pParent && m_pParent->IsObject())
        text = NamePrefix();
    text += IsObject() ? "{" : "[";
    for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
        if (i > 0)
            text += ",";
        text += m_Children[i]->ToJsonText();
    }
    text += IsObject() ? "}" : "]";
    return text;
}

String JsonElement::ToJsonText() const
{
    String value;
    // An int64_t takes at most 20 characters in base 10, plus the NUL.
    char buffer[72];
    switch (m_Type) {
    case kInteger:
        value = Int64ToString(m_Integer, buffer, 10);
        break;
    case kFloat:
        value = FloatText(m_Float);
        break;
    case kString:
        value = QuoteJsonText(m_Text);
        break;
    case kBoolean:
        value = m_Boolean ? "true" : "false";
        break;
    case kNull:
        value = "null";
        break;
    }
    return m_bOmitName ? value : NamePrefix() + value;
}

} // namespace Kelvane::Engine
