#pragma once
#include "engine/Collections/BaseArray.h"

#include <new>

namespace Kelvane::Engine {

// The array of values with a real lifetime (strings, records holding strings
// or arrays): every element is copy-constructed into its slot, moved inside the
// buffer by copy assignment only, and destroyed when it leaves the array.
// Slots below the count hold live objects; the slots above hold none.
template <typename T>
class ObjectArray : public BaseArray<T> {
    using Base = BaseArray<T>;
    using Base::m_capacity;
    using Base::m_count;
    using Base::m_items;

public:
    explicit ObjectArray(uint32_t _capacity = 0) : Base(_capacity) {}
    // Copy-constructs the elements of any array of the family with this element type.
    ObjectArray(const BaseArray<T>& _other);
    ObjectArray(const ObjectArray& _other) : ObjectArray(static_cast<const BaseArray<T>&>(_other)) {}
    ObjectArray& operator=(const ObjectArray&) = default;
    ~ObjectArray() override { ObjectArray::Clear(); }

    bool Add(const T& _value) override;
    void Clear() override;
    void Append(const BaseArray<T>& _other) override;
    void Insert(uint32_t _index, const T& _value) override;
    void MoveItems(T* _destination, const T* _source, uint32_t _n) override;
    void RemoveAt(uint32_t _index) override;
    void RemoveRange(uint32_t _index, uint32_t _length) override;
    void RemoveAtSwap(uint32_t _index) override;
    void SetCapacity(uint32_t _n) override;
};

template <typename T>
ObjectArray<T>::ObjectArray(const BaseArray<T>& _other) : Base(_other.GetCount())
{
    m_count = _other.GetCount();
    for (uint32_t i = 0; i < m_count; ++i)
        new (&m_items[i]) T(_other.GetItems()[i]);
}

template <typename T>
bool ObjectArray<T>::Add(const T& _value)
{
    if (m_count == m_capacity && this->Holds(&_value)) {
        T copy(_value);
        return Add(copy);
    }
    this->EnsureRoom(m_count + 1);
    new (&m_items[m_count]) T(_value);
    ++m_count;
    return true;
}

template <typename T>
void ObjectArray<T>::Clear()
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_items[i].~T();
    m_count = 0;
}

template <typename T>
void ObjectArray<T>::Append(const BaseArray<T>& _other)
{
    uint32_t n = _other.GetCount();
    this->EnsureRoom(m_count + n);
    for (uint32_t i = n; i-- > 0;)
        new (&m_items[m_count + i]) T(_other.GetItems()[i]);
    m_count += n;
}

template <typename T>
void ObjectArray<T>::Insert(uint32_t _index, const T& _value)
{
    if (this->Holds(&_value)) {
        T copy(_value);
        Insert(_index, copy);
        return;
    }
    this->EnsureRoom(m_count + 1);
    if (m_count == 0) {
        new (&m_items[0]) T(_value);
        m_count = 1;
        return;
    }
    // The new last slot is made live with a copy of the old last element; the
    // elements from index on then shift up by assignment.
    new (&m_items[m_count]) T(m_items[m_count - 1]);
    if (_index < m_count)
        MoveItems(&m_items[_index + 1], &m_items[_index], m_count - 1 - _index);
    m_items[_index] = _value;
    ++m_count;
}

template <typename T>
void ObjectArray<T>::MoveItems(T* _destination, const T* _source, uint32_t _n)
{
    if (std::greater<const T*>()(_destination, _source)) {
        for (uint32_t i = _n; i-- > 0;)
            _destination[i] = _source[i];
    } else {
        for (uint32_t i = 0; i < _n; ++i)
            _destination[i] = _source[i];
    }
}

template <typename T>
void ObjectArray<T>::RemoveAt(uint32_t _index)
{
    MoveItems(&m_items[_index], &m_items[_index + 1], m_count - 1 - _index);
    --m_count;
    m_items[m_count].~T();
}

template <typename T>
void ObjectArray<T>::RemoveRange(uint32_t _index, uint32_t _length)
{
    uint32_t oldCount = m_count;
    MoveItems(&m_items[_index], &m_items[_index + _length], m_count - _index - _length);
    m_count -= _length;
    for (uint32_t i = m_count; i < oldCount; ++i)
        m_items[i].~T();
}

template <typename T>
void ObjectArray<T>::RemoveAtSwap(uint32_t _index)
{
    --m_count;
    if (_index != m_count)
        m_items[_index] = m_items[m_count];
    m_items[m_count].~T();
}

template <typename T>
void ObjectArray<T>::SetCapacity(uint32_t _n)
{
    KELVANE_ASSERT(_n >= m_count, "Engine/Collections/ObjectArray");
    if (_n == m_capacity)
        return;
    m_capacity = _n;
    T* items = static_cast<T*>(MemAlloc(size_t(_n) * sizeof(T)));
    for (uint32_t i = 0; i < m_count; ++i) {
        new (&items[i]) T(m_items[i]);
        m_items[i].~T();
    }
    MemFree(m_items);
    m_items = items;
}

} // namespace Kelvane::Engine
