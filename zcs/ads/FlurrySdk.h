#pragma once
#include <string>

namespace zcs::ads {

// Starts the analytics SDK's session. No such SDK is linked here, so the start is logged as
// impossible, as the cloud client's own start-up does.
class FlurrySdk {
public:
    static void startSession(const std::string& _key);
};

} // namespace zcs::ads
