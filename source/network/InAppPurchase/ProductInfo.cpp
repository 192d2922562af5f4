#include "source/network/InAppPurchase/ProductInfo.h"

#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

std::string ProductInfo::GetPriceDigits() const
{
    std::string kept;
    for (const char* c = m_priceText.CStr(); *c != '\0'; ++c) {
        if ((*c >= '0' && *c <= '9') || *c == '.' || *c == ',')
            kept += *c;
    }
    return kept;
}

float ProductInfo::GetPriceNumber() const
{
    // As C reads it: a decimal comma ends the number.
    return static_cast<float>(std::atof(GetPriceDigits().c_str()));
}

} // namespace Kelvane::Fizzgrove
