#pragma once
#include "engine/Collections/Array.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// What the board view asks of the board manager, in slot order.
class IPuzzleBoardViewCB {
public:
    // A row flash ended: the board may scroll again.
    virtual void EnableScroll() = 0;
    virtual bool GetParity() = 0;
    // The collection is emptied, then given the colours in play.
    virtual void GetActiveColours(Engine::Array<int32_t>& _colours) = 0;

protected:
    ~IPuzzleBoardViewCB() = default;
};

} // namespace Kelvane::Fizzgrove
