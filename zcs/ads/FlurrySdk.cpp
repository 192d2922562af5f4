#include "zcs/ads/FlurrySdk.h"

#include "tarnel/modules/lang/Log.h"

namespace zcs::ads {

void FlurrySdk::startSession(const std::string&)
{
    // The key is a credential: it stays out of the log.
    TARNEL_LOG("Ads/FlurrySdk", lang::log::Error,
               "Cannot start the analytics session: the analytics SDK library is missing");
}

} // namespace zcs::ads
