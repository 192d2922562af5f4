/*
 * Gives typed access to the members of a JSON tree and gathers problems instead of stopping at the
 * first. Root opens the first Scope, and Object and Array open nested ones; each carries its path,
 * such as "dialogs[0].images[2]", for messages. Scopes write errors and asked keys into the reader
 * they came from, so the reader and the tree must outlive them. UnreadMembers compares the asked
 * keys with the members present, so it is meaningful once reading is done.
 */
#include "source/gui/loading/LayoutReader.h"

#include "engine/Serialisation/JsonValue.h"


namespace Kelvane::Fizzgrove {

using Engine::JsonElement;
using Engine::JsonValue;

namespace {

// Null for an absent member as well as for an object or array, so callers can test one pointer.
const JsonElement* AsElement(const JsonValue* _value)
{
    return _value && _value->GetKind() == JsonValue::kElement ? static_cast<const JsonElement*>(_value) : nullptr;
}

} // namespace

LayoutReader::Scope::Scope(LayoutReader& _reader, const JsonValue* _object, std::string _path)
    : m_reader(&_reader), m_object(_object && _object->IsObject() ? _object : nullptr), m_path(std::move(_path))
{
    if (!m_object)
        return;
    // An index is kept instead of a pointer because m_visited may move its entries as it grows.
    // Copies of a scope share the same entry.
    m_visit = _reader.m_visited.size();
    _reader.m_visited.push_back(Visited{m_object, m_path, {}});
}

const JsonValue* LayoutReader::Scope::Member(const char* _key) const
{
    if (!m_object)
        return nullptr;
    // Noted before the look-up, so a key counts as asked whether or not it is present or has the
    // right type.
    m_reader->m_visited[m_visit].asked.insert(_key);
    return JsonValue::FindMember(const_cast<JsonValue*>(m_object), Engine::String(_key));
}

void LayoutReader::Scope::Fail(const char* _key, const char* _expected, const JsonValue* _found) const
{
    std::string message = std::string("Missing JSON Key: ") + _key + ". Expected " + _expected;
    // An absent member has no value to quote, so its message ends without the "Got" part.
    if (_found)
        message += std::string(". Got ") + _found->ToJsonText().CStr();
    if (!m_path.empty())
        message += " (in " + m_path + ")";
    m_reader->m_errors.push_back(message);
}

float LayoutReader::Scope::ReadFloat(const char* _key) const
{
    const JsonValue* member = Member(_key);
    // Absence is no error for numbers; a member that is present with the wrong type reaches Fail
    // below.
    if (!member)
        return 0.0f;
    const JsonElement* element = AsElement(member);
    if (element && element->IsFloat())
        return element->GetFloat();
    if (element && element->IsInteger())
        return float(element->GetInt());
    if (element && element->IsBoolean())
        return element->GetBool() ? 1.0f : 0.0f;
    Fail(_key, "JSON number", member);
    return 0.0f;
}

uint16_t LayoutReader::Scope::ReadCount(const char* _key) const
{
    const JsonValue* member = Member(_key);
    if (!member)
        return 0;
    const JsonElement* element = AsElement(member);
    // The range is tested on the wide value before narrowing, so 65536 is reported and does not
    // wrap to 0.
    if (element && element->IsInteger() && element->GetInteger() >= 0 && element->GetInteger() <= 0xFFFF)
        return uint16_t(element->GetInteger());
    if (element && element->IsBoolean())
        return element->GetBool() ? 1 : 0;
    Fail(_key, "JSON count from 0 to 65535", member);
    return 0;
}

// Unlike Fail, this is for a value of the right type that breaks a rule, as when GUIImage has too
// many tiles.
void LayoutReader::Scope::Refuse(const char* _key, const std::string& _why) const
{
    std::string message = std::string("Bad JSON Key: ") + _key + ". " + _why;
    if (!m_path.empty())
        message += " (in " + m_path + ")";
    m_reader->m_errors.push_back(message);
}

int32_t LayoutReader::Scope::ReadInt(const char* _key) const
{
    const JsonValue* member = Member(_key);
    if (!member)
        return 0;
    const JsonElement* element = AsElement(member);
    if (element && element->IsInteger())
        return element->GetInt();
    if (element && element->IsFloat()) {
        const float value = element->GetFloat();
        // Converting a real outside the int range is undefined, so such values go on to Fail, as
        // does NaN, which fails both comparisons. Within it, 2.9 gives 2 and -2.9 gives -2.
        if (value > -2147483648.0f && value < 2147483648.0f)
            return int32_t(value);
    }
    if (element && element->IsBoolean())
        return element->GetBool() ? 1 : 0;
    Fail(_key, "JSON integer", member);
    return 0;
}

uint32_t LayoutReader::Scope::ReadUInt(const char* _key) const
{
    const JsonValue* member = Member(_key);
    if (!member)
        return 0;
    const JsonElement* element = AsElement(member);
    // Ids above the signed range come as large integers: their low 32 bits are the id.
    if (element && element->IsInteger())
        return uint32_t(element->GetInt());
    if (element && element->IsBoolean())
        return element->GetBool() ? 1u : 0u;
    Fail(_key, "JSON unsigned integer", member);
    return 0;
}

bool LayoutReader::Scope::ReadBool(const char* _key) const
{
    const JsonValue* member = Member(_key);
    if (!member)
        return false;
    const JsonElement* element = AsElement(member);
    if (element && element->IsBoolean())
        return element->GetBool();
    if (element && element->IsInteger())
        return element->GetInt() != 0;
    if (element && element->IsFloat())
        return element->GetFloat() != 0.0f;
    // Any text that is not empty counts as true, even "false".
    if (element && element->IsString())
        return !element->GetText().IsEmpty();
    Fail(_key, "JSON boolean", member);
    return false;
}

Engine::String LayoutReader::Scope::ReadString(const char* _key) const
{
    const JsonValue* member = Member(_key);
    // There is no early return for an absent member here: AsElement gives null and Fail records
    // it, which makes string members required.
    const JsonElement* element = AsElement(member);
    if (element && element->IsString())
        return element->GetText();
    Fail(_key, "JSON string", member);
    return Engine::String();
}

LayoutReader::Scope LayoutReader::Scope::Object(const char* _key) const
{
    const JsonValue* member = Member(_key);
    if (member && !member->IsObject())
        Fail(_key, "JSON object", member);
    // The constructor turns a null or mistyped member into an empty scope, so callers can read on
    // without a check.
    return Scope(*m_reader, member, m_path.empty() ? _key : m_path + "." + _key);
}

std::vector<LayoutReader::Scope> LayoutReader::Scope::Array(const char* _key) const
{
    std::vector<Scope> elements;
    const JsonValue* member = Member(_key);
    if (!member)
        return elements;
    if (!member->IsArray()) {
        Fail(_key, "JSON array", member);
        return elements;
    }
    const Engine::JsonChunk* array = static_cast<const Engine::JsonChunk*>(member);
    const std::string prefix = (m_path.empty() ? std::string(_key) : m_path + "." + _key) + "[";
    for (uint32_t i = 0; i < array->GetChildCount(); ++i) {
        const JsonValue* element = array->GetChild(i);
        const std::string path = prefix + std::to_string(i) + "]";
        // The wrong element is reported but still added as an empty scope, so later elements keep
        // their positions. Strings read from it add errors of their own.
        if (!element->IsObject())
            m_reader->m_errors.push_back("Missing JSON Key: " + path + ". Expected JSON object. Got " +
                                         element->ToJsonText().CStr());
        elements.emplace_back(*m_reader, element, path);
    }
    return elements;
}

LayoutReader::Scope LayoutReader::Root(const JsonValue* _root)
{
    // A bad root still yields a usable empty scope; the recorded error is what tells the caller.
    if (!_root || !_root->IsObject())
        m_errors.push_back("Missing JSON Key: (root). Expected JSON object");
    return Scope(*this, _root, "");
}

std::vector<std::string> LayoutReader::UnreadMembers() const
{
    std::vector<std::string> unread;
    for (const Visited& visit : m_visited) {
        // The cast holds because the Scope constructor records a visit only for values that are
        // objects.
        const Engine::JsonChunk* object = static_cast<const Engine::JsonChunk*>(visit.object);
        for (uint32_t i = 0; i < object->GetChildCount(); ++i) {
            const std::string name = object->GetChild(i)->GetName().CStr();
            // A nested object that was never asked for is listed once by its own name, without its
            // members, since no scope was opened on it.
            if (!visit.asked.count(name))
                unread.push_back(visit.path.empty() ? name : visit.path + "." + name);
        }
    }
    return unread;
}

} // namespace Kelvane::Fizzgrove
