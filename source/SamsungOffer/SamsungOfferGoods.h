#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The landing offer's gift as the remote settings' "offerGoods" give it: gold and
// three kinds of power-up. Only read: writing it is a programming error.
class SamsungOfferGoods : public ISerialisable {
public:
    int32_t m_numGold = 0;      // "numGold"
    int32_t m_numRainbow = 0;   // "numRainbow": power-up 7
    int32_t m_numFireballs = 0; // "numFireballs": power-up 6
    int32_t m_numCrushers = 0;  // "numCrushers": power-up 5

    void Reset() override { *this = SamsungOfferGoods(); }
    void WriteJson(Json::Value& _json) const override;
    // A number or a boolean is taken as a whole number; any other value, and a
    // negative count, gives 0 and is logged, as the settings come from a server.
    void ReadJson(const Json::Value& _json) override;
};

} // namespace Kelvane::Fizzgrove
