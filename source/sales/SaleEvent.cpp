#include "source/sales/SaleEvent.h"

#include <array>

namespace Kelvane::Fizzgrove {

namespace {

// By sale pack kind; the six shop segments share one pack.
constexpr std::array<const char*, 24> kSalePackNames = {
    "dlc_sale_general",       "dlc_sale_4th_july",      "dlc_sale_black_friday",   "dlc_sale_christmas",
    "dlc_sale_halloween",     "dlc_sale_new_year",      "dlc_sale_karro",          "dlc_sale_thanks_giving",
    "dlc_sale_valentines",    "dlc_sale_lunar_new_year", "dlc_sale_stpatricks",    "dlc_sale_game_anniversary",
    "dlc_sale_easter",        "dlc_sale_generic",       "dlc_sale_summer",         "dlc_shop_segments",
    "dlc_shop_segments",      "dlc_shop_segments",      "dlc_shop_segments",       "dlc_shop_segments",
    "dlc_shop_segments",      "dlc_sale_back_to_school", "dlc_sale_cyber_monday",  "dlc_sale_singles_day",
};

} // namespace

std::string SaleEvent::GetSalePackName(int32_t _kind)
{
    return _kind >= 0 && size_t(_kind) < kSalePackNames.size() ? kSalePackNames[size_t(_kind)] : "";
}

} // namespace Kelvane::Fizzgrove
