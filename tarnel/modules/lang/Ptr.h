#pragma once
#include "tarnel/modules/lang/Object.h"

#include <compare>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace lang {

// Intrusive counting pointer to a lang::Object. Not synchronised: one Ptr variable
// must not be written by one thread while another reads it.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* _object) : m_object(_object)
    {
        if (m_object != nullptr)
            m_object->addRef();
    }
    Ptr(const Ptr& _other) : m_object(_other.m_object)
    {
        if (m_object != nullptr)
            m_object->addStrongRef();
    }
    Ptr(Ptr&& _other) noexcept : m_object(std::exchange(_other.m_object, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ptr(const Ptr<U>& _other) : m_object(_other.get())
    {
        if (m_object != nullptr)
            m_object->addStrongRef();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ptr(Ptr<U>&& _other) noexcept : m_object(_other.detach()) {}

    ~Ptr()
    {
        if (m_object != nullptr)
            m_object->release();
    }

    Ptr& operator=(const Ptr& _other)
    {
        reset(_other.m_object);
        return *this;
    }
    Ptr& operator=(Ptr&& _other) noexcept
    {
        if (this != &_other) {
            T* old = std::exchange(m_object, std::exchange(_other.m_object, nullptr));
            if (old != nullptr)
                old->release();
        }
        return *this;
    }

    // The new reference is taken before the old one goes, so resetting to the
    // object already held never deletes it.
    void reset(T* _object = nullptr)
    {
        if (_object != nullptr)
            _object->addRef();
        T* old = std::exchange(m_object, _object);
        if (old != nullptr)
            old->release();
    }

    // Hands the reference over to the caller; the pointer becomes null.
    T* detach() { return std::exchange(m_object, nullptr); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    template <class U>
    bool operator==(const Ptr<U>& _other) const { return m_object == _other.get(); }
    bool operator==(std::nullptr_t) const { return m_object == nullptr; }
    template <class U>
    auto operator<=>(const Ptr<U>& _other) const { return std::compare_three_way{}(m_object, _other.get()); }

private:
    T* m_object = nullptr;
};

} // namespace lang
