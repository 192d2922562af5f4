#pragma once
#include "engine/Collections/Collection.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

namespace Kelvane::Engine {

// The engine's growable array: values of T side by side in one heap buffer.
// It treats elements as plain values: it copies them by assignment or as
// bytes, relocates them with a byte move or a reallocation and never runs a
// destructor. Arrays whose elements have a lifetime are ObjectArray,
// SharedArray and AutoArray, which replace the operations that add or drop
// elements.
//
// Growth: a full array grows to the larger of the count needed and
// count + count / 4 + 10, taken exactly (10, 22, 37, 56, 80, ... by Add).
// Indices are not checked: callers keep them below the count.
template <typename T>
class BaseArray : public Collection<T> {
public:
    using Iterator = typename Collection<T>::Iterator;
    // Negative when the first element goes before the second, 0 when they are
    // equivalent, positive when it goes after.
    using Compare = int32_t (*)(const T*, const T*);

    explicit BaseArray(uint32_t _capacity = 0);
    // A copy of the elements as bytes, with no spare capacity.
    BaseArray(const BaseArray& _other);
    // Copy-constructs other's elements after a Clear; the capacity never shrinks.
    BaseArray& operator=(const BaseArray& _other);

    bool Add(const T& _value) override;
    T& Next(Iterator& _iterator) override;
    void Clear() override;
    bool Contains(const T& _value) const override;
    Iterator GetIterator() override;
    Iterator GetIterator() const override;
    bool Remove(const T& _value) override;
    ~BaseArray() override;

    // Appends copies of other's elements in its order; other may be this array.
    virtual void Append(const BaseArray& _other);
    virtual void Insert(uint32_t _index, const T& _value);
    // Moves n elements between two places of the buffer; the ranges may overlap.
    virtual void MoveItems(T* _destination, const T* _source, uint32_t _n);
    virtual void RemoveAt(uint32_t _index);
    // Removes every element equal to value, scanning from the back; returns how many.
    virtual uint32_t RemoveEvery(const T& _value);
    virtual void RemoveRange(uint32_t _index, uint32_t _length);
    // Removes the element at index by moving the last element into its place.
    virtual void RemoveAtSwap(uint32_t _index);
    // Makes the capacity exactly n (n not below the count).
    virtual void SetCapacity(uint32_t _n);

    // Lengthens the array by n slots that the caller fills.
    void Grow(uint32_t _n);
    // Lengthens the array by n slots of zero bytes.
    void GrowZeroed(uint32_t _n);
    // Position of the first element equal to value, -1 when none.
    int32_t IndexOf(const T& _value) const;
    // Same count and pairwise equal elements in the same order.
    bool operator==(const BaseArray& _other) const;
    // In-place quicksort: first element of each range as pivot, no recursion.
    // Not stable; elements are moved with plain copies (no Retain or Release).
    // Inlined where it is called, so that a comparison known there is inlined too.
    [[gnu::always_inline]] inline void Sort(Compare _compare);

    uint32_t GetCapacity() const { return m_capacity; }
    T* GetItems() { return m_items; }
    const T* GetItems() const { return m_items; }
    T& operator[](uint32_t _index) { return m_items[_index]; }
    const T& operator[](uint32_t _index) const { return m_items[_index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

protected:
    using Collection<T>::m_count;

    // The growth rule: when fewer than needed slots exist, SetCapacity with the
    // larger of needed and count + count / 4 + 10.
    void EnsureRoom(uint32_t _needed);
    // Whether value lives in one of this array's element slots: such a value is
    // copied out before growth or shifting could overwrite it.
    bool Holds(const T* _value) const
    {
        return std::less_equal<const T*>()(m_items, _value) && std::less<const T*>()(_value, m_items + m_count);
    }

    T* m_items = nullptr;
    uint32_t m_capacity = 0;
};

template <typename T>
BaseArray<T>::BaseArray(uint32_t _capacity)
    : m_items(_capacity > 0 ? static_cast<T*>(MemAlloc(size_t(_capacity) * sizeof(T))) : nullptr)
    , m_capacity(_capacity)
{
}

template <typename T>
BaseArray<T>::BaseArray(const BaseArray& _other) : BaseArray(_other.GetCount())
{
    m_count = _other.GetCount();
    MemCopy(m_items, _other.m_items, size_t(m_count) * sizeof(T));
}

template <typename T>
BaseArray<T>& BaseArray<T>::operator=(const BaseArray& _other)
{
    if (this == &_other)
        return *this;
    Clear();
    uint32_t n = _other.GetCount();
    EnsureRoom(n);
    m_count = n;
    for (uint32_t i = 0; i < n; ++i)
        new (&m_items[i]) T(_other.m_items[i]);
    return *this;
}

template <typename T>
BaseArray<T>::~BaseArray()
{
    MemFree(m_items);
}

template <typename T>
void BaseArray<T>::EnsureRoom(uint32_t _needed)
{
    if (m_capacity >= _needed)
        return;
    uint32_t rule = m_count + m_count / 4 + 10;
    SetCapacity(_needed > rule ? _needed : rule);
}

template <typename T>
bool BaseArray<T>::Add(const T& _value)
{
    if (m_count == m_capacity && Holds(&_value)) {
        T copy(_value);
        return Add(copy);
    }
    EnsureRoom(m_count + 1);
    m_items[m_count++] = _value;
    return true;
}

template <typename T>
typename BaseArray<T>::Iterator BaseArray<T>::GetIterator()
{
    // The cursor starts one element before the storage; it is kept as an
    // address number so that an array without storage needs no special case.
    return {this, -1, int32_t(this->GetCount()), reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(m_items) - sizeof(T))};
}

template <typename T>
typename BaseArray<T>::Iterator BaseArray<T>::GetIterator() const
{
    return const_cast<BaseArray*>(this)->GetIterator();
}

template <typename T>
T& BaseArray<T>::Next(Iterator& _iterator)
{
    ++_iterator.m_index;
    _iterator.m_current = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(_iterator.m_current) + sizeof(T));
    return *static_cast<T*>(_iterator.m_current);
}

template <typename T>
void BaseArray<T>::Clear()
{
    m_count = 0;
}

template <typename T>
int32_t BaseArray<T>::IndexOf(const T& _value) const
{
    // Four elements a step: still compared in index order up to the first match, with the
    // loop's own bookkeeping paid once per four.
    const T* const first = m_items;
    const T* item = first;
    for (uint32_t steps = m_count / 4; steps > 0; --steps, item += 4) {
        if (ElementsEqual(item[0], _value))
            return int32_t(item - first);
        if (ElementsEqual(item[1], _value))
            return int32_t(item - first + 1);
        if (ElementsEqual(item[2], _value))
            return int32_t(item - first + 2);
        if (ElementsEqual(item[3], _value))
            return int32_t(item - first + 3);
    }
    for (uint32_t rest = m_count % 4; rest > 0; --rest, ++item) {
        if (ElementsEqual(*item, _value))
            return int32_t(item - first);
    }
    return -1;
}

template <typename T>
bool BaseArray<T>::Contains(const T& _value) const
{
    return IndexOf(_value) >= 0;
}

template <typename T>
bool BaseArray<T>::Remove(const T& _value)
{
    int32_t index = IndexOf(_value);
    if (index < 0)
        return false;
    RemoveAt(uint32_t(index));
    return true;
}

template <typename T>
bool BaseArray<T>::operator==(const BaseArray& _other) const
{
    if (m_count != _other.m_count)
        return false;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (!ElementsEqual(m_items[i], _other.m_items[i]))
            return false;
    }
    return true;
}

template <typename T>
void BaseArray<T>::Append(const BaseArray& _other)
{
    uint32_t n = _other.GetCount();
    EnsureRoom(m_count + n);
    // Copied from the last element to the first, from the buffers as they are
    // after the growth, so that an array appended to itself doubles.
    for (uint32_t i = n; i-- > 0;)
        m_items[m_count + i] = _other.m_items[i];
    m_count += n;
}

template <typename T>
void BaseArray<T>::Insert(uint32_t _index, const T& _value)
{
    if (Holds(&_value)) {
        T copy(_value);
        Insert(_index, copy);
        return;
    }
    EnsureRoom(m_count + 1);
    T* slot = m_items + _index;
    MoveItems(slot + 1, slot, m_count - _index);
    *slot = _value;
    ++m_count;
}

template <typename T>
void BaseArray<T>::MoveItems(T* _destination, const T* _source, uint32_t _n)
{
    MemMove(_destination, _source, size_t(_n) * sizeof(T));
}

template <typename T>
void BaseArray<T>::RemoveAt(uint32_t _index)
{
    MoveItems(m_items + _index, m_items + _index + 1, m_count - _index - 1);
    --m_count;
}

template <typename T>
uint32_t BaseArray<T>::RemoveEvery(const T& _value)
{
    if (Holds(&_value)) {
        T copy(_value);
        return RemoveEvery(copy);
    }
    uint32_t removed = 0;
    for (uint32_t position = m_count; position-- > 0;) {
        if (ElementsEqual(m_items[position], _value)) {
            RemoveAt(position);
            ++removed;
        }
    }
    return removed;
}

template <typename T>
void BaseArray<T>::RemoveRange(uint32_t _index, uint32_t _length)
{
    MoveItems(m_items + _index, m_items + _index + _length, m_count - (_index + _length));
    m_count -= _length;
}

template <typename T>
void BaseArray<T>::RemoveAtSwap(uint32_t _index)
{
    --m_count;
    if (m_count != 0 && _index != m_count)
        m_items[_index] = m_items[m_count];
}

template <typename T>
void BaseArray<T>::SetCapacity(uint32_t _n)
{
    KELVANE_ASSERT(_n >= m_count, "Engine/Collections/BaseArray");
    if (_n == m_capacity)
        return;
    m_capacity = _n;
    if (_n > 0) {
        m_items = static_cast<T*>(MemRealloc(m_items, size_t(_n) * sizeof(T)));
    } else {
        MemFree(m_items);
        m_items = nullptr;
    }
}

template <typename T>
void BaseArray<T>::Grow(uint32_t _n)
{
    EnsureRoom(m_count + _n);
    m_count += _n;
}

template <typename T>
void BaseArray<T>::GrowZeroed(uint32_t _n)
{
    EnsureRoom(m_count + _n);
    MemSet(m_items + m_count, 0, size_t(_n) * sizeof(T));
    m_count += _n;
}

template <typename T>
inline void BaseArray<T>::Sort(Compare _compare)
{
    // Ranges still to sort wait on a fixed stack; the shorter part of every
    // split is sorted first, so the depth stays near log2(count).
    constexpr int kLevels = 300;
    int32_t begin[kLevels];
    int32_t end[kLevels];
    begin[0] = 0;
    end[0] = int32_t(m_count);
    int level = 0;
    while (level >= 0) {
        const int32_t first = begin[level];
        const int32_t last = end[level];
        if (last - first < 2) {
            --level;
            continue;
        }
        T* left = m_items + first;
        T* right = m_items + last - 1;
        T pivot(*left);
        // The scans take turns until they meet. Each step makes one comparison call,
        // and a scan that reaches the meeting point still makes its calls there (from
        // the right, the left scan's one too): the calls and their order are part of
        // the contract. A count of the steps left bounds each scan with one test.
        for (;;) {
            ptrdiff_t steps = right - left;
            for (; steps > 0; --steps, --right)
                if (_compare(right, &pivot) < 0)
                    break;
            if (steps == 0) {
                _compare(right, &pivot);
                _compare(left, &pivot);
                break;
            }
            *left++ = *right;
            for (steps = right - left; steps > 0; --steps, ++left)
                if (_compare(left, &pivot) > 0)
                    break;
            if (steps == 0) {
                _compare(left, &pivot);
                break;
            }
            *right-- = *left;
            if (left == right)
                break;
        }
        *left = pivot;
        // The part after the pivot goes on top unless it is the longer one. Chosen by
        // selection rather than a branch: which part is longer is a coin toss.
        const auto split = int32_t(left - m_items);
        const bool afterIsLonger = last - (split + 1) > split - first;
        begin[level] = afterIsLonger ? split + 1 : first;
        end[level] = afterIsLonger ? last : split;
        begin[level + 1] = afterIsLonger ? first : split + 1;
        end[level + 1] = afterIsLonger ? split : last;
        ++level;
    }
}

} // namespace Kelvane::Engine
