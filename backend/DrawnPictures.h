#pragma once

#include <string_view>

namespace backend {

// The PNG bytes of a picture drawn from backend/art at build time ("avatar-0".."avatar-5",
// "news", "fanshop", "games", "advert"); empty for a name it does not hold.
std::string_view drawnPicture(std::string_view _name);

} // namespace backend
