/*
 * Builds, queries and walks a JSON value whose variant index doubles as its Type. Typed accessors
 * pass through checkType, which throws BadType before the stored value is touched, and the named
 * getters combine the const look-up with those accessors. The find functions report a missing or
 * differently typed member with a null pointer instead. toString passes a JSONWriter to accept,
 * which walks the tree depth first and reports values to the visitor together with their names.
 */
#include "tarnel/modules/util/JSON.h"

#include "tarnel/modules/util/JSONWriter.h"

#include <cmath>
#include <limits>

namespace util {

namespace detail {

json_number json_number::fromDouble(double _value)
{
    constexpr double kTwo63 = 9223372036854775808.0;
    int64_t integer = 0;
    // NaN compares false with everything and would fall through to the cast, so it is tested
    // first.
    if (std::isnan(_value))
        integer = 0;
    else if (_value >= kTwo63)
        integer = std::numeric_limits<int64_t>::max();
    else if (_value < -kTwo63)
        integer = std::numeric_limits<int64_t>::min();
    else
        integer = static_cast<int64_t>(_value);
    return {integer, _value};
}

} // namespace detail

JSON::KeyNotFound::KeyNotFound(const std::string& _name) : JSONException("Key \"{0}\" not found", _name) {}

JSON::BadType::BadType(int _wanted, int _actual)
    : JSONException("Expected type: {0}, got: {1}", typeName(_wanted), typeName(_actual))
{
}

JSON::JSON(Type _type)
{
    switch (_type) {
    case Bool: m_value = false; break;
    case Number: m_value = detail::json_number{}; break;
    case String: m_value = std::string(); break;
    case Array: m_value = array_t(); break;
    case Object: m_value = object_t(); break;
    // Null needs no assignment, since a default-constructed variant holds its first alternative.
    default: break;
    }
}

JSON::JSON(const std::map<std::string, JSON>& _members)
{
    object_t members;
    members.reserve(_members.size());
    // std::map iterates in the same byte order that flat_map keeps, with unique keys, so appending
    // needs no search. A source in another order would break later look-ups.
    for (const auto& [name, value] : _members)
        members.appendSorted(name, value);
    m_value = std::move(members);
}

const char* JSON::typeName(int _type)
{
    // The order must match the Type enumerators, which index this array.
    static const char* const kNames[] = {"Null", "Bool", "Number", "String", "Array", "Object"};
    return _type >= 0 && _type <= Object ? kNames[_type] : "(invalid)";
}

void JSON::checkType(Type _type) const
{
    if (getType() != _type)
        throw BadType(_type, getType());
}

JSON& JSON::operator[](const std::string& _name)
{
    if (getType() == Null)
        m_value = object_t();
    object_t& members = asObject();
    // emplace returns the existing member if there is one. The reference points into a vector, so
    // adding or erasing another member can invalidate it.
    return members.emplace(_name, JSON()).first->second;
}

const JSON& JSON::operator[](const std::string& _name) const
{
    const object_t& members = asObject();
    auto it = members.find(_name);
    if (it == members.end())
        throw KeyNotFound(_name);
    return it->second;
}

JSON& JSON::operator[](std::size_t _index)
{
    if (getType() == Null)
        m_value = array_t();
    array_t& elements = asArray();
    // Index 3 on a Null gives an array of four Nulls. Growth may move the elements, so earlier
    // references into the array do not survive it.
    if (_index >= elements.size())
        elements.resize(_index + 1);
    return elements[_index];
}

const JSON* JSON::find(const std::string& _name) const
{
    const object_t* members = std::get_if<object_t>(&m_value);
    if (members == nullptr)
        return nullptr;
    auto it = members->find(_name);
    return it != members->end() ? &it->second : nullptr;
}

const JSON* JSON::find(const std::string& _name, Type _type) const
{
    const JSON* member = find(_name);
    return member != nullptr && member->getType() == _type ? member : nullptr;
}

const std::string* JSON::findString(const std::string& _name) const
{
    const JSON* member = find(_name);
    return member != nullptr ? std::get_if<std::string>(&member->m_value) : nullptr;
}

bool JSON::erase(const std::string& _name)
{
    // Throws BadType when this is not an Object, Null included; a missing name just gives false.
    return asObject().erase(_name) != 0;
}

template <>
std::string JSON::get<std::string>(const char* _name) const
{
    return (*this)[_name].asString();
}

template <>
float JSON::get<float>(const char* _name) const
{
    return static_cast<float>((*this)[_name].asNumber().d);
}

template <>
JSON JSON::get<JSON>(const char* _name) const
{
    const JSON& member = (*this)[_name];
    // Accepts Object members only, and returns a copy, so changes to it do not reach this
    // document.
    member.checkType(Object);
    return member;
}

const std::string& JSON::getString(const char* _name) const
{
    // Refers to the string inside the document, so it is valid only while that member stays in
    // place.
    return (*this)[_name].asString();
}

bool JSON::asBool() const { return as<bool>(Bool); }
const detail::json_number& JSON::asNumber() const { return as<detail::json_number>(Number); }
const std::string& JSON::asString() const { return as<std::string>(String); }
const JSON::array_t& JSON::asArray() const { return as<array_t>(Array); }
// The cast gives back write access that the caller already has, since this overload runs on a
// non-const object.
JSON::array_t& JSON::asArray() { return const_cast<array_t&>(as<array_t>(Array)); }
const JSON::object_t& JSON::asObject() const { return as<object_t>(Object); }
JSON::object_t& JSON::asObject() { return const_cast<object_t&>(as<object_t>(Object)); }

std::string JSON::toString(int _pretty) const
{
    JSONWriter writer(_pretty);
    accept(writer, std::string());
    return std::move(writer).getText();
}

// Recurses once per nesting level, which is what the depth limit for reading is meant for.
// Containers are bracketed by begin and end calls, and members arrive in name order.
void JSON::accept(detail::JsonVisitor& _visitor, const std::string& _name) const
{
    // Array elements have no name of their own and are reported with this empty one.
    static const std::string kNoName;
    switch (getType()) {
    case Null: _visitor.visitNull(_name); break;
    case Bool: _visitor.visitBool(_name, std::get<bool>(m_value)); break;
    case Number: {
        const detail::json_number& number = std::get<detail::json_number>(m_value);
        _visitor.visitNumber(_name, number.i, number.d);
        break;
    }
    case String: _visitor.visitString(_name, std::get<std::string>(m_value)); break;
    case Array:
        _visitor.beginArray(_name);
        for (const JSON& element : std::get<array_t>(m_value))
            element.accept(_visitor, kNoName);
        _visitor.endArray();
        break;
    case Object:
        _visitor.beginObject(_name);
        for (const auto& [name, member] : std::get<object_t>(m_value))
            member.accept(_visitor, name);
        _visitor.endObject();
        break;
    }
}

} // namespace util
