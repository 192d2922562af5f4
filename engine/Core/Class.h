#pragma once
#include "engine/Core/Object.h"

namespace Kelvane::Engine {

// Run-time class descriptor: one per class, built on the first StaticClass call
// and destroyed at exit. Identity of a class is the descriptor's address; two
// descriptors may carry the same name.
class Class : public Object {
public:
    Class(const char* _name, const Class* _parent) : m_parent(_parent), m_name(_name) {}

    // True when _other is this descriptor or one of its ancestors.
    bool IsA(const Class* _other) const;
    const Class* GetParent() const { return m_parent; }
    const String& GetName() const { return m_name; }

    const Class* GetClass() const override { return StaticClass(); }
    static const Class* StaticClass();

    // A new object of the creatable class registered under _name (KELVANE_REGISTER_CLASS),
    // null when there is none.
    static Object* CreateObject(const char* _name);
    // The descriptor of the creatable class registered under _name, null when there is none.
    static const Class* FindCreatable(const char* _name);

    // One entry of the registry of creatable classes; lives as a static in the
    // class's source file, so the class stays unbuilt until asked for.
    struct Registration {
        Registration(const char* _name, const Class* (*_getClass)(), Object* (*_create)());
        const char* m_name;
        const Class* (*m_getClass)();
        Object* (*m_create)();
        const Registration* m_next;
    };
    // The registry's entries, newest first (follow m_next); null when none is registered.
    static const Registration* GetFirstRegistration();

private:
    const Class* m_parent;
    String m_name;
};

// Is _object of class T or derived from it?
template <typename T>
bool IsInstanceOf(const Object* _object)
{
    return _object != nullptr && _object->GetClass()->IsA(T::StaticClass());
}

} // namespace Kelvane::Engine

// Inside a class body: its descriptor (StaticClass, built once, thread-safe) and GetClass.
#define KELVANE_CLASS(_name, _parent) \
public: \
    static const ::Kelvane::Engine::Class* StaticClass() \
    { \
        static const ::Kelvane::Engine::Class s_class(#_name, _parent::StaticClass()); \
        return &s_class; \
    } \
    const ::Kelvane::Engine::Class* GetClass() const override { return StaticClass(); } \
\
private:

// At namespace scope in the class's source file (a unit the program links for
// other reasons too): makes the default-constructible class creatable by name.
#define KELVANE_REGISTER_CLASS(_type) \
    static const ::Kelvane::Engine::Class::Registration s_registration_##_type( \
        #_type, &_type::StaticClass, []() -> ::Kelvane::Engine::Object* { return new _type(); })
