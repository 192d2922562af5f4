#pragma once
#include "tarnel/modules/lang/Analytics.h"

#include <vector>

namespace testsupport {

// The analytics events sent while it lives, in order.
class AnalyticsCapture : public lang::analytics::Listener {
public:
    AnalyticsCapture() { lang::analytics::addListener(this); }
    ~AnalyticsCapture() override { lang::analytics::removeListener(this); }
    void onEvent(const lang::analytics::Event& _event) override { events.push_back(_event); }
    std::vector<lang::analytics::Event> events;
};

} // namespace testsupport
