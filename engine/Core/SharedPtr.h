#pragma once
#include "engine/Core/Object.h"

namespace Kelvane::Engine {

// Holds one reference on an Object-derived T while not null. Whoever lets go
// of the last reference deletes the object (the holder rule of DropReference).
template <typename T>
class SharedPtr {
public:
    SharedPtr() = default;

    SharedPtr(T* _object)
        : m_pObject(_object)
    {
        if (m_pObject)
            m_pObject->Retain();
    }

    SharedPtr(const SharedPtr& _other)
        : SharedPtr(_other.m_pObject)
    {
    }

    ~SharedPtr()
    {
        if (m_pObject)
            DropReference(m_pObject);
    }

    // The new object is retained before the old one is let go: the old one may be
    // the only thing keeping the new one alive, and its destructor may read us.
    SharedPtr& operator=(const SharedPtr& _other)
    {
        T* old = m_pObject;
        if (old == _other.m_pObject)
            return *this;
        m_pObject = _other.m_pObject;
        if (m_pObject)
            m_pObject->Retain();
        if (old)
            DropReference(old);
        return *this;
    }

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

    // Identity: the value equality of maps holding shared pointers.
    friend bool operator==(const SharedPtr& _a, const SharedPtr& _b) { return _a.m_pObject == _b.m_pObject; }

private:
    T* m_pObject = nullptr;
};

} // namespace Kelvane::Engine
