#pragma once
#include "engine/Collections/BaseArray.h"
#include "engine/Core/Object.h"

#include <type_traits>

namespace Kelvane::Engine {

// The array of shared engine objects: it holds one reference per slot (the
// same object may fill several slots). An object entering it is retained; one
// leaving it is released and deleted when no holder is left. Null is never
// stored. Contains and Remove compare pointers; RemoveEvery compares the
// objects themselves (their operator== where they declare one, else Equals).
template <typename X>
class SharedArray : public BaseArray<X*> {
    static_assert(std::is_base_of_v<Object, X>, "SharedArray holds engine objects");
    using Base = BaseArray<X*>;
    using Base::m_count;
    using Base::m_items;

public:
    explicit SharedArray(uint32_t _capacity = 0) : Base(_capacity) {}
    SharedArray(const SharedArray&) = delete;
    SharedArray& operator=(const SharedArray&) = delete;
    ~SharedArray() override { SharedArray::Clear(); }

    bool Add(X* const& _value) override
    {
        _value->Retain();
        return Base::Add(_value);
    }

    void Insert(uint32_t _index, X* const& _value) override
    {
        _value->Retain();
        Base::Insert(_index, _value);
    }

    void Append(const BaseArray<X*>& _other) override
    {
        uint32_t first = m_count;
        Base::Append(_other);
        for (uint32_t i = first; i < m_count; ++i)
            m_items[i]->Retain();
    }

    void Clear() override
    {
        for (uint32_t i = 0; i < m_count; ++i)
            DropReference(m_items[i]);
        m_count = 0;
    }

    void RemoveAt(uint32_t _index) override
    {
        DropReference(m_items[_index]);
        this->MoveItems(m_items + _index, m_items + _index + 1, m_count - 1 - _index);
        --m_count;
    }

    uint32_t RemoveEvery(X* const& _value) override;

    void RemoveRange(uint32_t _index, uint32_t _length) override
    {
        for (uint32_t i = _index; i < _index + _length; ++i)
            DropReference(m_items[i]);
        this->MoveItems(m_items + _index, m_items + _index + _length, m_count - _index - _length);
        m_count -= _length;
    }

    void RemoveAtSwap(uint32_t _index) override
    {
        DropReference(m_items[_index]);
        --m_count;
        if (m_count != 0)
            m_items[_index] = m_items[m_count];
    }
};

template <typename X>
uint32_t SharedArray<X>::RemoveEvery(X* const& _value)
{
    // The object compared against is held for the whole scan, so that a
    // removal that drops its last array reference cannot delete it while the
    // remaining elements are still compared with it. An object nobody held
    // (a probe on the caller's stack) is never deleted here.
    X* value = _value;
    bool held = value->GetRefCount() > 0;
    value->Retain();
    uint32_t removed = 0;
    for (uint32_t position = m_count; position-- > 0;) {
        if (ElementsEqual<X>(*m_items[position], *value)) {
            RemoveAt(position);
            ++removed;
        }
    }
    value->Release();
    if (held && value->GetRefCount() == 0)
        delete value;
    return removed;
}

} // namespace Kelvane::Engine
