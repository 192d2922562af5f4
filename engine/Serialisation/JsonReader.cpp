/*
 * Walks a JsonValue tree on behalf of a record that names its members. SetKey chooses a member, a
 * Begin call makes its container current and pushes a level, and NextValue then finds the value
 * for a read by the kind of the top level: by key in an object, by position in an array or map.
 * End undoes one successful Begin, so the two must pair up. Container failures go through
 * RecordError; the scalar reads report nothing.
 */
#include "engine/Serialisation/JsonReader.h"

#include "engine/Serialisation/JsonValue.h"

namespace Kelvane::Engine::Zov {

namespace {

// Null passes straight through, so the scalar reads can hand over NextValue's result unchecked.
// The kind is tested before the cast because a JsonChunk has no element type.
const JsonElement* AsElement(const JsonValue* _value, JsonElement::eType _type)
{
    if (!_value || _value->GetKind() != JsonValue::kElement)
        return nullptr;
    const JsonElement* element = static_cast<const JsonElement*>(_value);
    return element->GetType() == _type ? element : nullptr;
}

} // namespace

JsonReader::~JsonReader()
{
    // Levels remain here when a walk stops before its End calls. The tree is not freed.
    for (ChunkInfo* level : m_Levels)
        delete level;
}

void JsonReader::Push(uint32_t _kind, JsonValue* _container)
{
    m_pCurrent = _container;
    m_Levels.Push(new ChunkInfo{_kind, 0});
}

void JsonReader::End()
{
    // Reads inside the container changed the key, so it goes back to the container's own name. The
    // root has no parent and stays current.
    if (m_pCurrent && m_pCurrent->GetParent()) {
        m_Key = m_pCurrent->GetName();
        m_pCurrent = m_pCurrent->GetParent();
    }
    if (m_Levels.GetCount() > 0)
        delete m_Levels.Pop();
}

void JsonReader::RecordError(const char* _expected, const JsonValue* _found)
{
    // With key "size" and an array expected, a member holding 3 gives: Missing JSON Key: size.
    // Expected JSON array. Got "size":3
    String message = String("Missing JSON Key: ") + m_Key + ". Expected " + _expected;
    if (_found)
        message += String(". Got ") + _found->ToJsonText();
    m_LastError.m_Message = message;
    m_LastError.m_Status = 0;
    ++m_ErrorCount;
}

JsonValue* JsonReader::NextValue()
{
    if (m_Levels.GetCount() == 0 || !m_pCurrent)
        return nullptr;
    ChunkInfo* level = m_Levels.Top();
    if (level->m_Kind == ChunkInfo::kObject)
        return JsonValue::FindMember(m_pCurrent, m_Key);
    // Positions are checked: a describer that reads past its count gets nothing.
    if (m_pCurrent->GetKind() == JsonValue::kElement || level->m_Position >= m_pCurrent->GetChildCount())
        return nullptr;
    // Elements were turned away above because their GetChildCount answers 1, yet they are not
    // chunks to cast. The position moves on whatever type the caller wants, so one mistyped entry
    // does not shift those after it.
    JsonValue* child = static_cast<JsonChunk*>(m_pCurrent)->GetChild(level->m_Position++);
    if (level->m_Kind == ChunkInfo::kMap)
        m_Key = child->GetName();
    return child;
}

JsonValue* JsonReader::KeyedMember() const
{
    // Without a key the root itself is the container, which serves a document that is one bare
    // list or map.
    return m_Key.IsEmpty() ? m_pRoot : JsonValue::FindMember(m_pCurrent, m_Key);
}

bool JsonReader::BeginObject()
{
    // The root is the record whatever its kind; later objects must be objects.
    const bool root = !m_bStarted;
    m_bStarted = true;
    JsonValue* value = root ? m_pRoot : NextValue();
    if (!value || (!root && !value->IsObject())) {
        RecordError("JSON object", value);
        return false;
    }
    Push(ChunkInfo::kObject, value);
    return true;
}

void JsonReader::BeginArray(int32_t& _count)
{
    JsonValue* member = KeyedMember();
    if (!member) {
        // -1 tells a missing array from an empty one, which gives 0.
        _count = -1;
        RecordError("JSON array", nullptr);
        return;
    }
    if (!m_Key.IsEmpty() && !member->IsArray()) {
        RecordError("JSON array", member);
        return;
    }
    Push(ChunkInfo::kArray, member);
    _count = int32_t(member->GetChildCount());
}

bool JsonReader::BeginMap(int32_t& _count)
{
    JsonValue* member = KeyedMember();
    if (!member || (!m_Key.IsEmpty() && !member->IsObject())) {
        // The count is not written on failure, so callers must go by the result.
        RecordError("JSON object for use as Map", member);
        return false;
    }
    Push(ChunkInfo::kMap, member);
    _count = int32_t(member->GetChildCount());
    return true;
}

void JsonReader::Read(uint16_t& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kInteger))
        _value = uint16_t(element->GetInt());
}

void JsonReader::Read(int32_t& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kInteger))
        _value = element->GetInt();
}

void JsonReader::Read(int64_t& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kInteger))
        _value = element->GetInt();
}

void JsonReader::Read(float& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kFloat))
        _value = element->GetFloat();
}

void JsonReader::Read(double& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kFloat))
        _value = element->GetFloat();
}

void JsonReader::Read(bool& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kBoolean))
        _value = element->GetBool();
}

void JsonReader::Read(String& _value)
{
    if (const JsonElement* element = AsElement(NextValue(), JsonElement::kString))
        _value = element->GetText();
}

} // namespace Kelvane::Engine::Zov
