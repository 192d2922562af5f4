#pragma once
#include "engine/Collections/Array.h"

namespace Kelvane::Engine {

// An array of pending entries; its holder takes them out from the end.
template <typename T>
class Queue : public Array<T> {
public:
    using Array<T>::Array;
    ~Queue() override = default;
};

} // namespace Kelvane::Engine
