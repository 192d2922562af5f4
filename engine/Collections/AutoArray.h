#pragma once
#include "engine/Collections/BaseArray.h"

namespace Kelvane::Engine {

// The array that owns the objects its pointers designate: every object that
// leaves it (Clear, a removal, the destructor) is deleted. Pointers added are
// handed over. Null slots are allowed and skipped. Contains and Remove compare
// pointers; RemoveEvery compares the objects themselves.
template <typename X>
class AutoArray : public BaseArray<X*> {
    using Base = BaseArray<X*>;
    using Base::m_count;
    using Base::m_items;

public:
    explicit AutoArray(uint32_t _capacity = 0) : Base(_capacity) {}
    AutoArray(const AutoArray&) = delete;
    AutoArray& operator=(const AutoArray&) = delete;
    ~AutoArray() override { AutoArray::Clear(); }

    void Clear() override
    {
        for (uint32_t i = 0; i < m_count; ++i)
            delete m_items[i];
        m_count = 0;
    }

    void RemoveAt(uint32_t _index) override
    {
        delete m_items[_index];
        Base::RemoveAt(_index);
    }

    uint32_t RemoveEvery(X* const& _value) override;

    void RemoveRange(uint32_t _index, uint32_t _length) override
    {
        for (uint32_t i = _index; i < _index + _length; ++i)
            delete m_items[i];
        Base::RemoveRange(_index, _length);
    }

    void RemoveAtSwap(uint32_t _index) override
    {
        delete m_items[_index];
        Base::RemoveAtSwap(_index);
    }
};

template <typename X>
uint32_t AutoArray<X>::RemoveEvery(X* const& _value)
{
    // When the object compared against is itself held here, its slot is
    // emptied without deleting it, and it is deleted once the scan is over:
    // the remaining elements are never compared with a deleted object.
    X* value = _value;
    bool valueRemoved = false;
    uint32_t removed = 0;
    for (uint32_t position = m_count; position-- > 0;) {
        X* element = m_items[position];
        if (element == nullptr || !ElementsEqual<X>(*element, *value))
            continue;
        if (element == value) {
            Base::RemoveAt(position);
            valueRemoved = true;
        } else {
            RemoveAt(position);
        }
        ++removed;
    }
    if (valueRemoved)
        delete value;
    return removed;
}

} // namespace Kelvane::Engine
