#pragma once
#include <cstdint>

namespace Kelvane::Engine {

// Stable top-down merge sort over an index range; ties keep the left element first.
template <typename T>
class MergeSorter {
public:
    virtual ~MergeSorter() = default;
    // Negative, zero or positive as _a goes before, with or after _b.
    virtual int32_t Compare(const T& _a, const T& _b) const = 0;

    // Sorts _data[_first.._last] inclusive; _scratch has at least _last + 1 slots.
    void Sort(T* _data, T* _scratch, int32_t _first, int32_t _last) const
    {
        if (_first >= _last)
            return;
        const int32_t middle = (_first + _last) / 2;
        Sort(_data, _scratch, _first, middle);
        Sort(_data, _scratch, middle + 1, _last);
        int32_t left = _first;
        int32_t right = middle + 1;
        int32_t out = _first;
        while (left <= middle && right <= _last)
            _scratch[out++] = Compare(_data[left], _data[right]) <= 0 ? _data[left++] : _data[right++];
        while (left <= middle)
            _scratch[out++] = _data[left++];
        while (right <= _last)
            _scratch[out++] = _data[right++];
        for (int32_t i = _first; i <= _last; ++i)
            _data[i] = _scratch[i];
    }
};

} // namespace Kelvane::Engine
