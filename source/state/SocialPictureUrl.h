#pragma once
#include <string>

namespace Kelvane::Fizzgrove {

// The address of a social-network user's large profile picture: the graph's base
// (https when _secure, else http), the id percent-encoded, "/picture?type=large".
// An empty id leaves _out as it was.
void GetSocialPictureUrl(const std::string& _socialId, bool _secure, std::string& _out);

} // namespace Kelvane::Fizzgrove
