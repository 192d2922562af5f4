#pragma once
#include "engine/Collections/Array.h"

namespace Kelvane::Engine {

// The engine's byte buffer. Users fill it in one block after Grow or
// SetCapacity and read GetItems directly.
class ByteArray : public Array<unsigned char> {
public:
    using Array<unsigned char>::Array;
    ~ByteArray() override = default;
};

} // namespace Kelvane::Engine
