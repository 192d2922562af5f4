#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/ads/RendererView.h"
#include "zcs/ads/View.h"
#include "zcs/core/Timer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs::ads {

// One placement as the ads manager keeps it: the current ad map, its requester and view, the
// two timers and the flags of its life.
struct Ad {
    std::map<std::string, std::string> params;
    Timer refreshTimer;
    Timer displayTimer;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    RendererView::Renderer renderer;
    bool consumed = false;
    bool reloadRequested = false;
    bool bannerCycle = false;
    bool showPending = false;
    bool usePendingPassback = false;
    bool previousShown = false;
    // The player tapped the current ad: one action link may reach the game.
    bool tapped = false;
    int32_t configCounterMax = 0;
    int32_t configCounter = 0;
    std::string sdkName;
    std::string networkName;
    std::string viewType;
    int32_t unseenAds = 0;
    int64_t readyAt = 0;
    std::function<void()> deferredImpression;
    bool awaitingConfirmation = false;
    int32_t state = 4;
    std::vector<std::string> impressionLinks;
    std::vector<std::string> clickLinks;
    lang::Ptr<lang::event::Link> stateLink;
    lang::Ptr<lang::event::Link> trackingLink;
    std::shared_ptr<View> view;
    std::shared_ptr<AdRequester> requester;

    // A number of the ad map, 0 when absent or not a number.
    int32_t number(const std::string& _name) const;
    // The member's text; empty when absent.
    std::string field(const std::string& _name) const;
    bool has(const std::string& _name) const { return params.count(_name) != 0; }
};

} // namespace zcs::ads
