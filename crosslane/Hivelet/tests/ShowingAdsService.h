#pragma once
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"

#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet::Testing {

// The kit's ads service answering each show as a network with a loaded ad would, or refusing
// it; the test emits the reports a shown ad brings.
class ShowingAdsService : public HiveletAdsServiceCpp {
public:
    bool Show(const std::string& _placement) override
    {
        shown.push_back(_placement);
        return answer;
    }

    bool answer = true;
    std::vector<std::string> shown;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet::Testing
