/*
 * Supplies the default behaviour of the root object class and a registry that finds classes by
 * name. Registration objects chain themselves into a linked list as they are constructed;
 * CreateObject and FindCreatable search it and then call the function stored in the entry found.
 * An unknown or null name gives null.
 */
#include "engine/Core/Assert.h"
#include "engine/Core/Class.h"
#include "engine/Core/CString.h"
#include "engine/Core/NumberText.h"

namespace Kelvane::Engine {

namespace {
// Constant-initialised, so it is already null when static Registration objects run their
// constructors, in whatever order.
const Class::Registration* s_firstRegistration = nullptr;

const Class::Registration* FindRegistration(const char* _name)
{
    for (const Class::Registration* entry = s_firstRegistration; entry != nullptr; entry = entry->m_next) {
        if (_name != nullptr && StrEqual(entry->m_name, _name))
            return entry;
    }
    return nullptr;
}
} // namespace

int32_t Object::CompareTo(const Object&) const { AssertFailed("Engine/Core/Object", 39); }

Object* Object::Clone() const { AssertFailed("Engine/Core/Object", 44); }

const Class* Object::GetClass() const { return StaticClass(); }

const Class* Object::StaticClass()
{
    static const Class s_class("Object", nullptr);
    return &s_class;
}

String Object::ToString() const
{
    char digits[65];
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    String text(GetClass()->GetName());
    text += "@0x";
    // Widening the unsigned value keeps it positive. As an int32_t, 0xfffffff0 would be -16 and
    // print as "10".
    text += Int64ToString(address, digits, 16);
    return text;
}

// Walks from this class up to the root comparing addresses, which works because StaticClass
// returns the same object on every call. A class is its own kind; null matches nothing.
bool Class::IsA(const Class* _other) const
{
    for (const Class* current = this; current != nullptr; current = current->m_parent) {
        if (current == _other)
            return true;
    }
    return false;
}

const Class* Class::StaticClass()
{
    static const Class s_class("Class", Object::StaticClass());
    return &s_class;
}

Class::Registration::Registration(const char* _name, const Class* (*_getClass)(), Object* (*_create)())
    : m_name(_name), m_getClass(_getClass), m_create(_create), m_next(s_firstRegistration)
{
    // New entries go to the front, so of two with the same name the later one is found. The list
    // points at the entry itself, which must therefore stay in place while lookups can happen.
    s_firstRegistration = this;
}

Object* Class::CreateObject(const char* _name)
{
    const Registration* entry = FindRegistration(_name);
    return entry != nullptr ? entry->m_create() : nullptr;
}

const Class::Registration* Class::GetFirstRegistration()
{
    return s_firstRegistration;
}

const Class* Class::FindCreatable(const char* _name)
{
    const Registration* entry = FindRegistration(_name);
    return entry != nullptr ? entry->m_getClass() : nullptr;
}

} // namespace Kelvane::Engine
