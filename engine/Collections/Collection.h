#pragma once
#include "engine/Collections/Equality.h"
#include "engine/Core/Assert.h"

#include <cstdint>

namespace Kelvane::Engine {

// The common base of every engine container: the element count, twelve
// virtual operations in a fixed order, and the walking protocol.
//
// Walking: take a record with GetIterator, then, while m_index < m_count - 1
// (signed), call Next on the collection the record names (m_collection) and
// use the element it returns. The count is taken once, when the record is
// made; nothing may be added to an array while it is walked.
template <typename T>
class Collection {
public:
    // A plain record returned by value; it owns nothing.
    struct Iterator {
        Collection<T>* m_collection; // the collection walked; not owned
        int32_t m_index;             // current element; -1 before the first step
        int32_t m_count;             // GetCount when the record was made
        void* m_current;             // cursor of the walked collection's Next (arrays: element address; maps: node)
    };

    // GetIterator const gives the same record as GetIterator (m_collection is
    // not const): Next is always called on it.m_collection.
    virtual bool Add(const T& _value) = 0;
    virtual bool AddAll(const Collection<T>& _other);
    virtual T& Next(Iterator& _iterator) = 0;
    virtual void Clear() = 0;
    virtual bool Contains(const T& _value) const;
    virtual bool ContainsAll(const Collection<T>& _other) const;
    virtual Iterator GetIterator() = 0;
    virtual Iterator GetIterator() const = 0;
    virtual bool Remove(const T& _value) = 0;
    virtual bool RemoveAll(const Collection<T>& _other);
    virtual bool RetainAll(const Collection<T>& _other);
    virtual uint32_t GetCount() const { return m_count; }
    virtual ~Collection() = default;

protected:
    Collection() = default;
    Collection(const Collection&) = default;
    Collection& operator=(const Collection&) = default;

    // Removes, through Remove, every element for which _other.Contains equals _whenContained.
    bool RemoveWhere(const Collection<T>& _other, bool _whenContained);

    uint32_t m_count = 0;
};

template <typename T>
bool Collection<T>::AddAll(const Collection<T>& _other)
{
    Iterator it = _other.GetIterator();
    if (it.m_count - 1 < 0)
        return false;
    // Adding to a collection while walking it would read storage that the
    // growth may already have released.
    KELVANE_ASSERT(&_other != this, "Engine/Collections/Collection");
    while (it.m_index < it.m_count - 1)
        Add(it.m_collection->Next(it));
    return true;
}

template <typename T>
bool Collection<T>::Contains(const T& _value) const
{
    Iterator it = GetIterator();
    while (it.m_index < it.m_count - 1) {
        if (ElementsEqual(it.m_collection->Next(it), _value))
            return true;
    }
    return false;
}

template <typename T>
bool Collection<T>::ContainsAll(const Collection<T>& _other) const
{
    Iterator it = _other.GetIterator();
    while (it.m_index < it.m_count - 1) {
        if (!Contains(it.m_collection->Next(it)))
            return false;
    }
    return true;
}

template <typename T>
bool Collection<T>::RemoveAll(const Collection<T>& _other)
{
    return RemoveWhere(_other, true);
}

template <typename T>
bool Collection<T>::RetainAll(const Collection<T>& _other)
{
    return RemoveWhere(_other, false);
}

template <typename T>
bool Collection<T>::RemoveWhere(const Collection<T>& _other, bool _whenContained)
{
    // Each element present at the start is tested once, in walk order. A
    // removal shifts what follows under the walk (and may replace an array's
    // storage), so after one the walk starts again on a fresh record and skips
    // the elements already kept. Elements equal to a removed one qualify alike,
    // so Remove (first equal from the front) takes exactly the element tested.
    bool removed = false;
    int32_t kept = 0;
    for (;;) {
        Iterator it = GetIterator();
        while (it.m_index < kept - 1)
            it.m_collection->Next(it);
        bool changed = false;
        while (!changed && it.m_index < it.m_count - 1) {
            T& element = it.m_collection->Next(it);
            if (_other.Contains(element) == _whenContained && Remove(element))
                removed = changed = true;
            else
                ++kept;
        }
        if (!changed)
            return removed;
    }
}

} // namespace Kelvane::Engine
