/*
 * Fills an array through its own Add, one value at a time, and copies its elements out into a
 * vector so tests can compare whole contents.
 */
#pragma once
// Building and reading arrays in tests.
#include "engine/Collections/BaseArray.h"

#include <initializer_list>
#include <vector>

namespace Kelvane::Engine::Testing {

template <typename ArrayType, typename T>
void Fill(ArrayType& _array, std::initializer_list<T> _values)
{
    for (const T& value : _values)
        _array.Add(value);
}

template <typename T>
std::vector<T> Items(const BaseArray<T>& _array)
{
    return std::vector<T>(_array.begin(), _array.end());
}

} // namespace Kelvane::Engine::Testing
