#pragma once
#include "engine/Collections/BaseArray.h"

#include <type_traits>

namespace Kelvane::Engine {

// The array of plain values (numbers, enumerations, pointers, plain records):
// BaseArray with its constructors. It never destroys what it holds, so an
// array of pointers leaves the objects alone.
template <typename T>
class Array : public BaseArray<T> {
    static_assert(std::is_trivially_destructible_v<T>,
        "Array never destroys its elements: hold values with a lifetime in ObjectArray");

public:
    explicit Array(uint32_t _capacity = 0) : BaseArray<T>(_capacity) {}
    // Copies the elements of any array of the family with this element type.
    Array(const BaseArray<T>& _other) : BaseArray<T>(_other) {}
    Array(const Array& _other) : BaseArray<T>(_other) {}
    Array& operator=(const Array&) = default;
    ~Array() override = default;
};

} // namespace Kelvane::Engine
