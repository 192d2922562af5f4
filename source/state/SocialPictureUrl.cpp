#include "source/state/SocialPictureUrl.h"

#include "crosslane/Social/FBRequestService.h"
#include "platform/services/PercentEncoding.h"

namespace Kelvane::Fizzgrove {

namespace {

// The graph's base address with the scheme asked for.
std::string GraphBase(bool _secure)
{
    const std::string base = Crosslane_Legacy::GetGraphEndpoint();
    const size_t schemeEnd = base.find("://");
    const std::string rest = schemeEnd != std::string::npos ? base.substr(schemeEnd + 3) : base;
    return (_secure ? "https://" : "http://") + rest;
}

} // namespace

void GetSocialPictureUrl(const std::string& _socialId, bool _secure, std::string& _out)
{
    if (_socialId.empty())
        return;
    // Escaped, the id can only name a user: "/", "?" or "#" in it would change the address.
    _out = GraphBase(_secure) + Platform::PercentEscape(_socialId) + "/picture?type=large";
}

} // namespace Kelvane::Fizzgrove
