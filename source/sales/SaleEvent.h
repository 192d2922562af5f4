#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// A sale of the remote sales lists. Its pack kind picks the content pack and the
// resource pack that hold its art.
class SaleEvent {
public:
    // The content pack holding the art of a sale pack kind; empty outside 0 to 23
    // (15 to 20, the shop segments, share one).
    static std::string GetSalePackName(int32_t _kind);
};

} // namespace Kelvane::Fizzgrove
