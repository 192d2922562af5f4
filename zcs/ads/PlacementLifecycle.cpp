/*
 * Runs a placement from request to result. requestAd() lets one fetch through at a time and queues
 * the rest; the answer enters at adRequesterStateChanged(), which rewrites the placement's record
 * and, on success, gives it a view. That view's events return through stateChanged() and the
 * tracking callbacks, and a hide or failure marks the record consumed and may lead to the next
 * request. Several records can share one view through cachedViews, so handlers work out who is
 * affected with placementsUsingView(). Views let go here wait in retired until a posted callback
 * clears it.
 */
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsManager.h"
#include "zcs/ads/Config.h"
#include "zcs/ads/ViewFactory.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/ContentCache.h"

#include <algorithm>

namespace zcs {

namespace {
const char* const kTag = "Ads/Manager";

// Keeps reported durations positive: a view that loads and answers within the same millisecond is
// reported as 1, not 0, and a negative difference also becomes 1.
int64_t atLeastOne(int64_t _ms)
{
    return std::max<int64_t>(_ms, 1);
}
} // namespace

namespace ads {

// A missing field reaches parseInt() as an empty string, so callers that treat absence differently
// test has() first.
int32_t Ad::number(const std::string& _name) const
{
    return parseInt(field(_name));
}

// An absent field and an empty one look the same to the caller.
std::string Ad::field(const std::string& _name) const
{
    const auto found = params.find(_name);
    return found != params.end() ? found->second : std::string();
}

} // namespace ads

// Decides which ads are counted in the metrics. It looks at "type", not "contentType", so a
// "cached" answer must first take over the type of its cached view, as onRequesterReady() does.
bool Ads::Impl::isNativeContent(const std::map<std::string, std::string>& _params)
{
    const auto found = _params.find("type");
    if (found == _params.end())
        return false;
    return found->second == "sdk" || found->second == "video" || found->second == "vast";
}

// Repeated states are swallowed, which lets callers announce a state that reload() may have
// announced just before. The record is updated ahead of the listener call, so a listener that
// calls back in finds the new state.
void Ads::Impl::notifyState(ads::Ad& _ad, const std::string& _placement, int32_t _state)
{
    if (_ad.state == _state)
        return;
    _ad.state = _state;
    if (stateListener)
        stateListener(_placement, State(_state));
}

void Ads::Impl::notifyReward(const std::string& _placement, RewardResult _result)
{
    if (rewardListener)
        rewardListener(_placement, _result, std::string());
}

void Ads::Impl::dropView(ads::Ad& _ad)
{
    // The view may be the one calling us: it lives until the next host turn.
    if (_ad.view) {
        retired.push_back(std::move(_ad.view));
        // Posted for the first entry alone: one callback clears the whole list, so views retired
        // before it runs share it.
        if (retired.size() == 1)
            postCallback([this] { retired.clear(); });
    }
    _ad.view = nullptr;
}

// The in-flight flag is shared by all placements, so at most one requester fetches through here at
// a time.
void Ads::Impl::requestAd(ads::Ad& _ad, const std::string& _placement)
{
    trackConversion();
    if (fetchInFlight) {
        // The flags are copied into the queue because callers clear usePendingPassback right after
        // asking; the queued fetch still carries the value it was asked with.
        fetchQueue.push_back({_placement, _ad.width, _ad.height, _ad.usePendingPassback, _ad.previousShown, _ad.requester});
        return;
    }
    fetchInFlight = true;
    _ad.requester->fetch(_ad.width, _ad.height, _ad.usePendingPassback, _ad.previousShown, cachedAdIds(_placement));
}

// Hands the single fetch slot on, or frees it when nobody waits. The cached ids are collected now
// rather than when the request was queued, so views removed in the meantime are not offered.
void Ads::Impl::fetchNext()
{
    fetchInFlight = false;
    if (fetchQueue.empty())
        return;
    const QueuedFetch next = fetchQueue.front();
    // The entry is copied, removed and marked in flight before fetch(), so a requester that
    // answers at once finds the queue and the flag already consistent.
    fetchQueue.pop_front();
    fetchInFlight = true;
    next.requester->fetch(next.width, next.height, next.usePendingPassback, next.previousShown,
                          cachedAdIds(next.placement));
}

// Lists the held ads that a reward placement could reuse. Placements whose name does not start
// with "RewardVideo" send an empty list.
std::vector<std::string> Ads::Impl::cachedAdIds(const std::string& _placement)
{
    std::vector<std::string> ids;
    if (!ads::startsWith(_placement, "RewardVideo"))
        return ids;
    for (const auto& entry : cachedViews) {
        const ads::View& view = *entry.second;
        // A view on screen is in use and is not offered again. The cast is there because isShown()
        // is not a const method.
        if (const_cast<ads::View&>(view).isShown())
            continue;
        const std::string& id = entry.first;
        const auto field = [&view](const char* _name) {
            const auto found = view.adFields.find(_name);
            return found != view.adFields.end() ? found->second : std::string();
        };
        // Two ways to qualify: an "otherSDK" interstitial, or video or vast content whatever the
        // type. Type "ad" with contentType "image" is left out.
        if ((field("type") == "otherSDK" && field("adType") == "interstitial") || field("contentType") == "video"
            || field("contentType") == "vast")
            ids.push_back(id);
    }
    return ids;
}

// Takes a requester's news into the record. Whatever the new state is, the previous view and the
// per-ad data go first, so nothing of the old ad mixes with the new fields.
void Ads::Impl::adRequesterStateChanged(const std::string& _placement, ads::AdRequester::State _state,
                                        const ads::AdRequester::AdMap& _map)
{
    TARNEL_LOG(kTag, lang::log::Debug, "%s changed state to %s", _placement.c_str(), ads::AdRequester::stateName(_state));
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    // Gives up this record's hold only; a view that is also in cachedViews stays there for later
    // "cached" answers.
    dropView(*ad);
    ad->params = _map;
    ad->previousShown = false;
    ad->unseenAds = 0;
    ad->tapped = false;
    ad->impressionLinks.clear();
    ad->clickLinks.clear();
    if (_state == ads::AdRequester::READY) {
        onRequesterReady(*ad, _placement);
    } else if (_state == ads::AdRequester::FAILED) {
        // Three outcomes: "30" retries after 30, "0" starts no timer here, and a missing field
        // falls back to 60.
        if (ad->has("nextAvailableSeconds")) {
            const int32_t wait = ad->number("nextAvailableSeconds");
            if (wait >= 1)
                ad->refreshTimer.start(wait);
        } else {
            ad->refreshTimer.start(60);
        }
        notifyState(*ad, _placement, NOT_READY);
    }
    // Other states are intermediate and keep the fetch slot taken. Passing it on comes last, so
    // this placement is fully set up before another requester runs.
    if (_state == ads::AdRequester::READY || _state == ads::AdRequester::FAILED)
        fetchNext();
}

// Gives the record its view: the held one when the answer says "cached", otherwise a new one from
// the factory. Network name, view type and counters are settled before the view is loaded, because
// its events read them.
void Ads::Impl::onRequesterReady(ads::Ad& _ad, const std::string& _placement)
{
    const bool isCached = _ad.field("type") == "cached";
    const std::string adId = _ad.field("adId");
    std::shared_ptr<ads::View> cached;
    if (isCached) {
        const auto found = cachedViews.find(adId);
        if (found != cachedViews.end()) {
            cached = found->second;
            const auto passback = cached->adFields.find("passback");
            _ad.requester->setPendingPassback(passback != cached->adFields.end() ? passback->second : std::string());
            // emplace() keeps what the new answer says and fills in just the fields it lacks.
            for (const auto& [name, value] : cached->adFields)
                _ad.params.emplace(name, value);
            // "type" is already present as "cached", so emplace() left it alone; it is overwritten
            // here so that the later type checks see the real kind of ad.
            const auto type = cached->adFields.find("type");
            _ad.params["type"] = type != cached->adFields.end() ? type->second : std::string();
        }
    }
    const std::string sdkName = getConfigSdkName(_ad);
    // The countdown carries over from answer to answer while the SDK name stays the same; a
    // different name starts afresh.
    if (sdkName != _ad.sdkName) {
        _ad.configCounterMax = 0;
        _ad.configCounter = 0;
    }
    _ad.sdkName = sdkName;
    // The name used in metrics: the SDK from the config, else the "from" field, else "unknown".
    _ad.networkName = !sdkName.empty() ? sdkName : _ad.field("from");
    if (_ad.networkName.empty())
        _ad.networkName = "unknown";
    _ad.viewType = ads::ViewFactory::getViewType(_ad);
    const bool native = isNativeContent(_ad.params);
    if (native)
        metrics.configReceived(_ad.networkName, _ad.viewType);
    // For a cached answer whose id is no longer held this is null, which leads to the quick retry
    // further down.
    _ad.view = isCached ? cached
                        : ads::ViewFactory::createView(*this, _placement, this, _ad, config, getContentCache());
    if (_ad.view) {
        setConfigCounter(_ad);
        // Cleared before load(): placementsUsingView() skips consumed records, so an immediate
        // answer from the view would otherwise find no placement.
        _ad.consumed = false;
        _ad.reloadRequested = false;
        if (isCached) {
            // A reused view is not loaded again, so a READY it sent earlier will not repeat and
            // the placement is marked by hand. If it is still loading, its coming READY reaches
            // this record through placementsUsingView().
            if (_ad.view->isReady())
                markReady(_ad, _placement);
        } else {
            if (native)
                metrics.adRequested(_ad.networkName, _ad.viewType);
            _ad.view->adFields = _ad.params;
            if (!adId.empty()) {
                TARNEL_LOG(kTag, lang::log::Debug, "add cache view with id %s", adId.c_str());
                // Registered before load(), so that a view failing at once is found and removed by
                // removeViewFromCache().
                cachedViews[adId] = _ad.view;
            }
            // The view may answer at once, and that answer may replace it on the record.
            const std::shared_ptr<ads::View> view = _ad.view;
            view->load(_ad.params);
        }
    } else if (isCached) {
        TARNEL_LOG(kTag, lang::log::Debug, "%s was not found as cached ad .. fetching again", _placement.c_str());
        // The requester offered an ad that is no longer held, so a new request is due almost at
        // once instead of after the usual wait.
        _ad.refreshTimer.start(1);
    } else {
        _ad.configCounterMax = 0;
        _ad.configCounter = 0;
        notifyState(_ad, _placement, NOT_READY);
    }
    if (_ad.field("contentType") != "video")
        parse3rdPartyTrackingLinks(_ad);
    _ad.readyAt = clock();
}

// Missing config, broken JSON, a non-object or a non-string "sdk" all give an empty name, so a bad
// config costs the ad its name but does not stop it.
std::string Ads::Impl::getConfigSdkName(const ads::Ad& _ad)
{
    if (!_ad.has("sdkConfig"))
        return "";
    try {
        const util::JSON config = util::JSON::parse(_ad.field("sdkConfig"));
        if (config.getType() == util::JSON::Object && config.hasKey("sdk") && config["sdk"].getType() == util::JSON::String)
            return config["sdk"].asString();
    } catch (const std::exception& _error) {
        TARNEL_LOG(kTag, lang::log::Error, "Error parsing sdkConfig: %s", _error.what());
    }
    return "";
}

void Ads::Impl::setConfigCounter(ads::Ad& _ad)
{
    if (!_ad.has("configCounter")) {
        _ad.configCounterMax = 0;
        _ad.configCounter = 0;
        return;
    }
    _ad.configCounterMax = _ad.number("configCounter");
    if (_ad.configCounterMax > 0) {
        // Refills the countdown when it is spent or above the new maximum. With a maximum of 3, a
        // counter of 0 becomes 3 and a counter of 2 stays 2; if the maximum drops to 1, that 2
        // becomes 1.
        if (_ad.configCounterMax < _ad.configCounter || _ad.configCounter < 1)
            _ad.configCounter = _ad.configCounterMax;
        TARNEL_LOG(kTag, lang::log::Debug, "max config ads: %d, counter: %d", _ad.configCounterMax, _ad.configCounter);
    } else {
        _ad.configCounterMax = 0;
        _ad.configCounter = 0;
    }
}

void Ads::Impl::parse3rdPartyTrackingLinks(ads::Ad& _ad)
{
    if (!_ad.has("trackingLinks"))
        return;
    // Links are added one by one, so if reading "click" throws, the impression links already taken
    // stay usable.
    try {
        const util::JSON links = util::JSON::parse(_ad.field("trackingLinks"));
        links.checkType(util::JSON::Object);
        const auto take = [&](const char* _name, std::vector<std::string>& _into) {
            if (!links.hasKey(_name))
                return;
            for (const util::JSON& url : links[_name].asArray()) {
                // A served ad cannot make the player's device a source of unbounded requests.
                if (_into.size() >= kMaxOutsideLinks) {
                    TARNEL_LOG(kTag, lang::log::Warning, "More than %zu %s tracking links: the rest are dropped",
                               kMaxOutsideLinks, _name);
                    break;
                }
                // Entries that are not strings are skipped and do not count towards the limit.
                if (url.getType() == util::JSON::String)
                    _into.push_back(url.asString());
            }
        };
        take("impression", _ad.impressionLinks);
        take("click", _ad.clickLinks);
    } catch (const std::exception& _error) {
        TARNEL_LOG(kTag, lang::log::Error, "Error parsing tracking links: %s", _error.what());
    }
}

// Asks for a new ad once reloadRequested is set and the present view is finished with: off screen
// and consumed. Callers therefore set both flags first. The flag is not cleared here but in
// onRequesterReady(), when a new view is in place.
void Ads::Impl::reload(const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr || !ad->reloadRequested)
        return;
    if (ad->view && (ad->view->isShown() || !ad->consumed))
        return;
    // Stopped because the request below replaces the one the timer was waiting to make.
    ad->refreshTimer.stop();
    notifyState(*ad, _placement, NOT_READY);
    requestAd(*ad, _placement);
}

// Without a value of at least 1 the timer is left as it is.
void Ads::Impl::scheduleNextAvailable(ads::Ad& _ad)
{
    if (_ad.has("nextAvailableSeconds") && _ad.number("nextAvailableSeconds") >= 1)
        _ad.refreshTimer.start(_ad.number("nextAvailableSeconds"));
}

// Finds the records that still count on a view. It returns names, not pointers, so callers look
// each one up again after listeners and views have had the chance to change things.
std::vector<std::string> Ads::Impl::placementsUsingView(ads::View* _view)
{
    std::vector<std::string> names;
    for (const auto& [name, ad] : ads)
        if (ad->view.get() == _view && !ad->consumed)
            names.push_back(name);
    return names;
}

void Ads::Impl::removeViewFromCache(ads::View* _view)
{
    for (auto entry = cachedViews.begin(); entry != cachedViews.end(); ++entry) {
        if (entry->second.get() == _view) {
            TARNEL_LOG(kTag, lang::log::Debug, "remove view with id %s", entry->first.c_str());
            // Kept alive until the view's own call has returned.
            retired.push_back(entry->second);
            if (retired.size() == 1)
                postCallback([this] { retired.clear(); });
            // The iterator is invalid after the erase, hence the immediate return.
            cachedViews.erase(entry);
            return;
        }
    }
}

// READY and FAILED concern all placements sharing the view and ignore the placement argument;
// SHOWN, EXPANDED and HIDDEN concern the one placement named.
void Ads::Impl::stateChanged(ads::View* _view, ads::View::State _state, const std::string& _placement)
{
    TARNEL_LOG(kTag, lang::log::Debug, "%s view changed state to %s", _placement.c_str(), ads::View::stateName(_state));
    switch (_state) {
    case ads::View::READY: {
        const std::vector<std::string> names = placementsUsingView(_view);
        if (names.empty())
            return;
        // One load may serve several placements, so it is reported once, in the name of the first.
        ads::Ad& first = *find(names.front());
        const int64_t loadTime = atLeastOne(_view->resultAt - _view->loadStartedAt);
        first.requester->sendReady(first.field("adId"), loadTime);
        if (isNativeContent(first.params))
            metrics.adReady(first.networkName, loadTime, first.viewType);
        for (const std::string& name : names)
            if (ads::Ad* ad = find(name))
                markReady(*ad, name);
        return;
    }
    case ads::View::SHOWN: {
        ads::Ad* ad = find(_placement);
        if (ad == nullptr)
            return;
        ad->requester->sendShow(ad->field("adId"));
        if (isNativeContent(ad->params))
            metrics.adShown(ad->networkName, ad->viewType);
        notifyState(*ad, _placement, SHOWN);
        return;
    }
    case ads::View::EXPANDED: {
        ads::Ad* ad = find(_placement);
        if (ad == nullptr)
            return;
        // While the ad is expanded, onDisplayTimer() must not hide it.
        if (ad->displayTimer.isRunning())
            ad->displayTimer.stop();
        notifyState(*ad, _placement, EXPANDED);
        return;
    }
    case ads::View::HIDDEN:
        onViewHidden(_view, _placement);
        return;
    case ads::View::FAILED:
        onViewFailed(_view);
        return;
    }
}

// Closes one display: reports it, settles a reward, and decides what follows for this placement
// and for others that were waiting with the same view.
void Ads::Impl::onViewHidden(ads::View* _view, const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    ad->requester->sendHide(ad->field("adId"), atLeastOne(_view->hiddenAt - _view->shownAt));
    // Read before this placement is marked consumed.
    std::vector<std::string> others = placementsUsingView(_view);
    // What remains are the placements that still expected to show this view and now lose it.
    std::erase(others, _placement);
    removeViewFromCache(_view);
    // Shared by all placements: scheduleDisplayTimer() measures banner intervals from the latest
    // hide of any of them.
    lastHiddenAt = clock();
    // A rewardable rich-media ad earns its reward by being closed. The report held back by
    // impressionShown() is sent now, and the record then waits for the tracking answer.
    if (ad->deferredImpression) {
        const std::function<void()> report = std::move(ad->deferredImpression);
        ad->deferredImpression = nullptr;
        report();
        notifyReward(_placement, EARNED);
        ad->awaitingConfirmation = true;
    }
    // In a banner cycle a hide is just the pause between two displays, so the timer and the
    // pending show are kept.
    if (!ad->bannerCycle) {
        ad->displayTimer.stop();
        ad->showPending = false;
    }
    ad->previousShown = true;
    bool counted = false;
    // The counter limits how many ads one config may supply. Starting at 3, the first two hides
    // leave 2 and 1 and take the ordinary path below; the third reaches 0 and asks at once for the
    // pending passback.
    if (ad->configCounterMax >= 1) {
        --ad->configCounter;
        if (ad->configCounter <= 0) {
            TARNEL_LOG(kTag, lang::log::Debug, "config counter reached zero. moving on...");
            ad->usePendingPassback = true;
            ad->consumed = true;
            ad->reloadRequested = true;
            counted = true;
        }
    }
    // The ordinary end of an ad: it is used up, and the next request waits for the time the ad
    // itself named.
    if (!counted && !ad->consumed) {
        ad->consumed = true;
        scheduleNextAvailable(*ad);
    }
    reload(_placement);
    // The flag is meant for the request just made or queued; left set, it would leak into later
    // ones.
    ad->usePendingPassback = false;
    notifyState(*ad, _placement, HIDDEN);
    // These placements lost a view they had not shown themselves, so each is announced as not
    // ready and makes its own request.
    for (const std::string& name : others) {
        ads::Ad* other = find(name);
        if (other == nullptr)
            continue;
        notifyState(*other, name, NOT_READY);
        other->previousShown = true;
        other->reloadRequested = true;
        requestAd(*other, name);
        other->usePendingPassback = false;
    }
}

// Fails all placements waiting on the view. Their names are collected first, since the loop
// changes the very consumed flag the search depends on.
void Ads::Impl::onViewFailed(ads::View* _view)
{
    const std::vector<std::string> names = placementsUsingView(_view);
    removeViewFromCache(_view);
    for (const std::string& name : names) {
        ads::Ad* ad = find(name);
        if (ad == nullptr)
            continue;
        if (!ad->bannerCycle) {
            ad->displayTimer.stop();
            ad->showPending = false;
        }
        ad->previousShown = false;
        ad->configCounterMax = 0;
        ad->configCounter = 0;
        // With a passback the next request goes out at once and uses it; without one the placement
        // waits for "nextAvailableSeconds".
        if (ad->has("passback")) {
            ad->usePendingPassback = true;
            ad->consumed = true;
            ad->reloadRequested = true;
        } else if (!ad->consumed) {
            ad->consumed = true;
            scheduleNextAvailable(*ad);
        }
        reload(name);
        ad->usePendingPassback = false;
        notifyState(*ad, name, NOT_READY);
    }
}

// Announces the ad and then serves a show that was asked for earlier, provided the requester still
// stands at READY. The listener runs first and may itself change the record.
void Ads::Impl::markReady(ads::Ad& _ad, const std::string& _placement)
{
    notifyState(_ad, _placement, READY);
    if (_ad.showPending && _ad.requester->getState() == ads::AdRequester::READY)
        showView(_ad, _placement);
    _ad.unseenAds = _ad.has("unseenAds") ? _ad.number("unseenAds") : 0;
}

// True means that the view reported itself shown. Without a view the wish is noted in showPending
// and the answer is false.
bool Ads::Impl::show(const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr) {
        TARNEL_LOG(kTag, lang::log::Error, "show() called for an unknown placement, '%s'", _placement.c_str());
        return false;
    }
    if (!canShow(*ad))
        return false;
    if (ad->view)
        return showView(*ad, _placement);
    ad->showPending = true;
    return false;
}

void Ads::Impl::hide(const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    if (ad->view) {
        // Hiding can come back through onViewHidden() and drop the record's view; this copy keeps
        // the view alive until its own call returns.
        const std::shared_ptr<ads::View> view = ad->view;
        view->hide(_placement);
    }
    ad->displayTimer.stop();
    ad->bannerCycle = false;
    ad->showPending = false;
}

// More than a question: it may hide another placement to make room. The first active placement
// found decides. A request of priority 5 displaces an active 3 but is refused by an active 5,
// since equal priority does not win.
bool Ads::Impl::canShow(const ads::Ad& _ad)
{
    const int32_t priority = _ad.number("priority");
    for (const auto& [name, ad] : ads) {
        const bool active = (ad->view && ad->view->isShown()) || ad->bannerCycle || ad->showPending;
        if (!active)
            continue;
        // An active placement without a view has nothing on screen, so it gives way whatever its
        // priority.
        if (!ad->view) {
            hide(name);
            return true;
        }
        if (ad->number("priority") < priority) {
            const std::shared_ptr<ads::View> view = ad->view;
            // A view may refuse to be hidden, as an interstitial can; the newcomer is then turned
            // down.
            if (!view->hide(name))
                return false;
            hide(name);
            return true;
        }
        return false;
    }
    return true;
}

bool Ads::Impl::showView(ads::Ad& _ad, const std::string& _placement)
{
    const bool delayed = scheduleDisplayTimer(_ad, _placement);
    bool result = false;
    if (!delayed && (!_ad.showPending || _ad.bannerCycle)) {
        const std::shared_ptr<ads::View> view = _ad.view;
        result = view->show(_placement);
    }
    // The show may have ended in a hide that dropped the record's state; read it again.
    _ad.showPending = _ad.bannerCycle;
    // An ad that did not appear and does not cycle has no display to end, so its timer is stopped.
    if (!_ad.bannerCycle && !result)
        _ad.displayTimer.stop();
    return result;
}

// Starts the display timer and returns true when the ad must wait before it appears. Video and ads
// without a positive "adDisplaySeconds" are not timed.
bool Ads::Impl::scheduleDisplayTimer(ads::Ad& _ad, const std::string& _placement)
{
    if (_ad.field("contentType") == "video" || !_ad.has("adDisplaySeconds") || _ad.number("adDisplaySeconds") < 1)
        return false;
    int32_t interval = 0;
    if (_ad.field("adType") == "banner") {
        interval = _ad.number("adDisplayIntervalSeconds");
        _ad.bannerCycle = interval > 0;
    }
    _ad.displayTimer.setCallback([this, _placement] { onDisplayTimer(_placement); });
    int64_t remaining = 0;
    // With an interval of 60 and a last hide 20000 ms ago, 40 remain: the timer starts with 40 and
    // the show is delayed. After 70000 ms the result is -10, so the ad shows now and the timer
    // counts its display time. A lastHiddenAt of -1 skips the wait.
    if (interval > 0 && lastHiddenAt != -1)
        remaining = int64_t(interval) - (clock() - lastHiddenAt) / 1000;
    _ad.displayTimer.start(remaining > 0 ? int32_t(remaining) : _ad.number("adDisplaySeconds"));
    return remaining > 0;
}

// Alternates a banner between shown and hidden: hiding starts the interval, showing starts the
// display time. Other ads have an interval of 0, so their hide starts no new wait, and neither
// does a show that fails.
void Ads::Impl::onDisplayTimer(const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr || !ad->view)
        return;
    const std::shared_ptr<ads::View> view = ad->view;
    const int32_t interval = ad->field("adType") == "banner" ? ad->number("adDisplayIntervalSeconds") : 0;
    if (view->isShown()) {
        view->hide(_placement);
        if (interval > 0)
            ad->displayTimer.start(interval);
    } else if (view->show(_placement)) {
        ad->displayTimer.start(ad->number("adDisplaySeconds"));
    }
}

void Ads::Impl::clicked(ads::View*, const std::string& _linkId, const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    ad->tapped = true;
    // A view that knows no link id passes an empty one, and the ad's own is used instead.
    ad->requester->sendClickImage(_linkId.empty() ? ad->field("linkId") : _linkId);
    fireClickLinks(_placement);
}

// Reports how far the video had played along with the click; unlike clicked(), it does not fire
// the ad's outside click links.
void Ads::Impl::videoClicked(ads::View*, int32_t _percent, const std::string& _linkId, const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    ad->tapped = true;
    ad->requester->sendClickVideo(_linkId.empty() ? ad->field("linkId") : _linkId, _percent);
}

void Ads::Impl::impressionShown(ads::View*, const std::string& _adId, const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    const std::string id = _adId.empty() ? ad->field("adId") : _adId;
    const std::weak_ptr<ads::AdRequester> requester = ad->requester;
    const int32_t unseen = ad->unseenAds;
    // The report may run much later, so it holds copies of the id and count, and a weak pointer
    // that neither keeps the requester alive nor outlives it.
    std::function<void()> report = [requester, id, unseen] {
        if (const auto live = requester.lock())
            live->sendImpressionImage(id, unseen);
    };
    // The outside links fire now, even if the ad's own report is held back below.
    fireImpressionLinks(_placement);
    const std::string contentType = ad->field("contentType");
    // Rewardable rich media is reported when it is hidden; onViewHidden() sends the report and
    // grants the reward.
    if (ad->field("rewardable") == "true" && (contentType == "rich-media" || contentType == "inline-rich-media"))
        ad->deferredImpression = std::move(report);
    else
        report();
}

void Ads::Impl::videoCompleted(ads::View*, int32_t _percent, const std::string& _adId, const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr)
        return;
    ad->requester->sendImpressionVideo(_adId.empty() ? ad->field("adId") : _adId, _percent);
    if (ad->field("rewardable") != "true")
        return;
    const std::string threshold = ad->field("videoCompletePercentage");
    // Without a threshold 96 is needed: 95 fails and 96 earns. A threshold of "80" lowers that to
    // 80, and a negative percentage earns whatever the threshold.
    const int32_t needed = threshold.empty() ? 96 : ads::parseInt(threshold);
    const bool earned = _percent >= needed || _percent < 0;
    ad->awaitingConfirmation = earned;
    notifyReward(_placement, earned ? EARNED : NOT_EARNED);
}

// A view shared by several placements failed once, so the loop stops after one metric, for the
// first placement with native content.
void Ads::Impl::errorOccurred(ads::View* _view, int32_t _code, const std::string& _message)
{
    for (const std::string& name : placementsUsingView(_view)) {
        ads::Ad* ad = find(name);
        if (ad == nullptr || !isNativeContent(ad->params))
            continue;
        metrics.adFailed(ad->networkName, atLeastOne(_view->resultAt - _view->loadStartedAt), _code, _message,
                         ad->viewType);
        return;
    }
}

void Ads::Impl::onTrackingHandled(const std::string& _placement, const std::string& _path, bool _success, int32_t)
{
    if (_path != "track/video" && _path != "track/image")
        return;
    ads::Ad* ad = find(_placement);
    if (ad == nullptr || !ad->awaitingConfirmation)
        return;
    // Cleared first, so a second tracking answer for the same ad does not confirm or deny the
    // reward again.
    ad->awaitingConfirmation = false;
    notifyReward(_placement, _success ? CONFIRMED : NOT_CONFIRMED);
}

} // namespace zcs
