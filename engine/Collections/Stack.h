#pragma once
#include "engine/Collections/Array.h"

namespace Kelvane::Engine {

// An array used last in, first out: element 0 is the bottom, the last element
// the top. Top and Pop need a non-empty stack.
template <typename T>
class Stack : public Array<T> {
public:
    using Array<T>::Array;
    ~Stack() override = default;

    void Push(const T& _value) { BaseArray<T>::Add(_value); }
    T& Top() { return this->m_items[this->m_count - 1]; }

    T Pop()
    {
        T top = this->m_items[this->m_count - 1];
        this->RemoveAt(this->m_count - 1);
        return top;
    }
};

} // namespace Kelvane::Engine
