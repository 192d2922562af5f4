#include "tools/fuzz/FuzzTargets.h"
#include "zcs/ads/AdRequester.h"

#include <exception>
#include <string>

namespace Kelvane::Tools {

int FuzzAdAnswer(const uint8_t* _data, size_t _size)
{
    using zcs::ads::AdRequester;
    const std::string body(reinterpret_cast<const char*>(_data), _size);
    try {
        // A map read must hold texts only where the manager reads them.
        AdRequester::readFetchAnswer(body);
    } catch (const std::exception&) {
        // An answer that is no ad is the requester's logged failure.
    }
    const int32_t unseen = AdRequester::readTrackingAnswer(body);
    if (unseen < AdRequester::kNotGiven)
        FuzzFinding();
    return 0;
}

std::vector<std::vector<uint8_t>> AdAnswerSeeds()
{
    const std::string fetched = R"({"type":"interstitial","category":"direct-ad","passback":"p-1","adId":"a-1",)"
                                R"("linkId":"l-1","nextAvailableSeconds":60,"configCounter":3,"unseenAds":2,)"
                                R"("content":"<html></html>","adDisplayTimes":1,"rewardable":true})";
    const std::string tracked = R"({"unseenAds":4})";
    return {std::vector<uint8_t>(fetched.begin(), fetched.end()), std::vector<uint8_t>(tracked.begin(), tracked.end())};
}

} // namespace Kelvane::Tools
