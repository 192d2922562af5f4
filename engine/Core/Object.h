#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

class Class;

class IRefCountable {
public:
    virtual ~IRefCountable() = default;
    virtual void Release() = 0;
    virtual void Retain() = 0;
    virtual int32_t GetRefCount() const = 0;
};

// Root of engine and game classes. The count is intrusive but the object never
// deletes itself: the holder that brings it back to 0 deletes it (DropReference).
// Derived classes keep these virtual operations first, in this order.
class Object : public IRefCountable {
public:
    Object() = default;
    Object(const Object&) : m_refCount(0) {}
    Object& operator=(const Object&) { return *this; }
    ~Object() override = default;

    void Release() override { --m_refCount; }
    void Retain() override { ++m_refCount; }
    int32_t GetRefCount() const override { return m_refCount; }
    // Ordered and copyable classes override these; reaching the defaults is a programming error.
    virtual int32_t CompareTo(const Object& _other) const;
    virtual Object* Clone() const;
    virtual bool Equals(const Object& _other) const { return this == &_other; }
    virtual const Class* GetClass() const;
    // The class name, "@0x" and the low 32 bits of the address in hexadecimal.
    virtual String ToString() const;

    static const Class* StaticClass();

private:
    int32_t m_refCount = 0;
};

// The holder rule in one place: release, and delete when no holder is left.
inline void DropReference(Object* _object)
{
    _object->Release();
    if (_object->GetRefCount() == 0)
        delete _object;
}

} // namespace Kelvane::Engine
