#pragma once
#include "crosslane/Social/SocialUser.h"

#include <json/value.h>

namespace Kelvane::Crosslane_Legacy {

// A user of the social network built from one graph object. Members are read
// only when they have the expected type; one of another type is skipped with a
// log line.
class FBUser : public SocialUser {
public:
    explicit FBUser(const Json::Value& _value);

    // Graph endpoint, the id, "/picture".
    std::string GetPictureUrl() const override;
    std::string GetPictureUrl(std::int32_t _width, std::int32_t _height) const override;
};

// The device's operating-system version as a number ("6.1.0-13" gives 6.1).
float GetOSVersion();

} // namespace Kelvane::Crosslane_Legacy
