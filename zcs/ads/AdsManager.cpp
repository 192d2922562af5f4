#include "zcs/ads/AdsManager.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/pf/Launcher.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/ads/AppStoreView.h"
#include "zcs/ads/Config.h"
#include "zcs/ads/OstrelBrowserController.h"
#include "zcs/ads/TrackingEventSender.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/Body.h"
#include "zcs/core/ContentCache.h"
#include "zcs/core/Exception.h"
#include "zcs/core/HostHooks.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Utils.h"

#include <cmath>

namespace zcs {

namespace {
const char* const kTag = "Ads/Manager";
const char* const kConversionTag = "Ads/ConversionTracking";
} // namespace

Ads::Ads(std::shared_ptr<IdentitySessionBase> _identity) : m_impl(std::make_unique<Impl>(std::move(_identity))) {}
Ads::~Ads() = default;

void Ads::load(const std::string& _placement) { m_impl->load(_placement, nullptr, nullptr); }
void Ads::load(const std::string& _placement, Renderer _renderer) { m_impl->load(_placement, std::move(_renderer), nullptr); }
void Ads::loadInRect(const std::string& _placement, int32_t _x, int32_t _y, int32_t _width, int32_t _height)
{
    const int32_t frame[4] = {_x, _y, _width, _height};
    m_impl->load(_placement, nullptr, frame);
}
void Ads::loadInRelativeRect(const std::string& _placement, float _x, float _y, float _width, float _height)
{
    m_impl->loadInRelativeRect(_placement, _x, _y, _width, _height);
}
void Ads::startSession() { m_impl->startSession(); }
bool Ads::show(const std::string& _placement) { return m_impl->show(_placement); }
void Ads::hide(const std::string& _placement) { m_impl->hide(_placement); }
void Ads::setStateListener(StateListener _listener) { m_impl->stateListener = std::move(_listener); }
void Ads::setSizeListener(SizeListener _listener) { m_impl->sizeListener = std::move(_listener); }
void Ads::addUrlHandler(UrlHandler _handler) { m_impl->urlHandlers.push_back(std::move(_handler)); }
void Ads::allowUrlAction(const std::string& _action) { m_impl->allowedActions.insert(_action); }
void Ads::setRewardListener(RewardListener _listener) { m_impl->rewardListener = std::move(_listener); }
Ads::State Ads::getState(const std::string& _placement) { return m_impl->getState(_placement); }
void Ads::setCustomParameters(const Map& _parameters) { m_impl->getConfig().setCustomParameters(_parameters); }
void Ads::setPlacementCustomParameters(const std::string& _placement, const Map& _parameters)
{
    if (!_placement.empty())
        m_impl->getConfig().setPlacementCustomParameters(_placement, _parameters);
}
void Ads::handleClick(const std::string& _placement) { m_impl->handleClick(_placement); }
void Ads::trackEvent(const std::string& _placement, int32_t _type, const std::string& _id)
{
    m_impl->trackEvent(_placement, _type, _id);
}

Ads::Impl::Impl(std::shared_ptr<IdentitySessionBase> _identity) : core::AsyncServiceBase("Ads"), clock(&lang::uptimeMillis)
{
    try {
        config = std::make_shared<ads::Config>(std::move(_identity), *this, [this] { handleConfigReady(); });
    } catch (...) {
        stopWorker();
        throw;
    }
    trackingSender = std::make_unique<ads::DefaultTrackingEventSender>(this);
}

Ads::Impl::~Impl()
{
    resumedLink = nullptr;
    pausedLink = nullptr;
    disconnectCallbacks();
    metrics.report();
    stopWorker();
    // A view may report while it is torn down (a playing video hides): it no longer reaches this
    // half-destroyed manager, and the records' links and timers go first.
    for (auto& [name, ad] : ads) {
        ad->stateLink = nullptr;
        ad->trackingLink = nullptr;
        ad->refreshTimer.stop();
        ad->displayTimer.stop();
        if (ad->view)
            ad->view->listener = nullptr;
    }
    for (const auto& [id, view] : cachedViews)
        view->listener = nullptr;
    for (const std::shared_ptr<ads::View>& view : retired)
        view->listener = nullptr;
    fetchQueue.clear();
    trackingSender.reset();
    contentCache = nullptr;
    appStoreView.reset();
    browser.reset();
    cachedViews.clear();
    ads.clear();
    retired.clear();
    config.reset();
}

void Ads::Impl::setTrackingSender(std::unique_ptr<ads::TrackingEventSender> _sender)
{
    trackingSender = std::move(_sender);
}

ads::Ad* Ads::Impl::find(const std::string& _placement)
{
    const auto found = ads.find(_placement);
    return found != ads.end() ? found->second.get() : nullptr;
}

void Ads::Impl::load(const std::string& _placement, Renderer _renderer, const int32_t* _frame)
{
    if (_placement.empty() || find(_placement) != nullptr)
        return;
    ads::Ad& ad = createAd(_placement);
    ad.renderer = std::move(_renderer);
    if (_frame != nullptr) {
        ad.x = _frame[0];
        ad.y = _frame[1];
        ad.width = _frame[2];
        ad.height = _frame[3];
    }
    fetchWhenConfigReady(ad, _placement);
}

void Ads::Impl::loadInRelativeRect(const std::string& _placement, float _x, float _y, float _width, float _height)
{
    const float screenWidth = float(config->screenWidth());
    const float screenHeight = float(config->screenHeight());
    const auto pixels = [](float _fraction, float _size) { return ads::roundToPixels(_fraction * _size); };
    const int32_t frame[4] = {pixels(_x, screenWidth), pixels(_y, screenHeight), pixels(_width, screenWidth),
                              pixels(_height, screenHeight)};
    load(_placement, nullptr, frame);
}

ads::Ad& Ads::Impl::createAd(const std::string& _placement)
{
    auto& ad = ads[_placement];
    ad = std::make_unique<ads::Ad>();
    ad->state = NOT_READY;
    ad->requester = std::make_shared<ads::AdRequester>(_placement, config, *this);
    auto& processor = lang::event::EventProcessor::getDefault();
    ad->stateLink = processor.doListen(ad->requester->stateChanged,
                                       [this](const std::string& _name, ads::AdRequester::State _state,
                                              const ads::AdRequester::AdMap& _map) {
                                           adRequesterStateChanged(_name, _state, _map);
                                       });
    ad->trackingLink = processor.doListen(ad->requester->trackingHandled,
                                          [this](const std::string& _name, const std::string& _path, bool _success,
                                                 int32_t _count) { onTrackingHandled(_name, _path, _success, _count); });
    ad->refreshTimer.setCallback([this, _placement] {
        if (ads::Ad* record = find(_placement)) {
            record->reloadRequested = true;
            reload(_placement);
        }
    });
    return *ad;
}

void Ads::Impl::fetchWhenConfigReady(ads::Ad& _ad, const std::string& _placement)
{
    if (config->isReady())
        requestAd(_ad, _placement);
    else
        waitingForConfig.push_back(_placement);
}

void Ads::Impl::handleConfigReady()
{
    trackConversion();
    TARNEL_LOG(kTag, lang::log::Debug, "Config ready");
    const std::vector<std::string> waiting = std::move(waitingForConfig);
    waitingForConfig.clear();
    for (const std::string& name : waiting)
        if (ads::Ad* ad = find(name))
            requestAd(*ad, name);
}

void Ads::Impl::startSession()
{
    TARNEL_LOG(kTag, lang::log::Debug, "Starting a session");
    if (!config->isSessionStarted() && !pausedLink) {
        auto& processor = lang::event::EventProcessor::getDefault();
        pausedLink = processor.doListen(core::pauseEvent, [this] {
            pausedAt = clock();
            metrics.report();
        });
        resumedLink = processor.doListen(core::resumeEvent, [this] {
            if (pausedAt != -1 && clock() - pausedAt >= kSessionRestartMs)
                startSession();
        });
    }
    config->sessionStarted();
    refreshStalePlacements();
}

void Ads::Impl::refreshStalePlacements()
{
    const int64_t now = clock();
    for (const auto& [name, ad] : ads) {
        const ads::AdRequester::State state = ad->requester->getState();
        if (state == ads::AdRequester::FAILED || (state == ads::AdRequester::READY && now - ad->readyAt >= kStaleReadyMs))
            refresh(name);
    }
}

void Ads::Impl::refresh(const std::string& _placement)
{
    postCallback([this, _placement] {
        ads::Ad* ad = find(_placement);
        if (ad == nullptr || ad->requester->getState() == ads::AdRequester::REQUESTING)
            return;
        if (!ad->view || !ad->view->isLoading()) {
            ad->consumed = true;
            ad->reloadRequested = true;
            reload(_placement);
        }
    });
}

void Ads::Impl::trackConversion()
{
    if (conversionState != 0)
        return;
    std::shared_ptr<IdentitySessionBase> identity = config->getIdentity();
    if (!identity) {
        TARNEL_LOG(kConversionTag, lang::log::Error, "Identity parameter cannot be null");
        throw Exception("Identity parameter cannot be null");
    }
    try {
        util::RegistryAccessor accessor;
        util::JSON& registry = util::RegistryAccessor::getRegistry();
        if (registry.getType() == util::JSON::Object && registry.hasKey("ads")
            && registry["ads"].getType() == util::JSON::Object && registry["ads"].hasKey("conversionTracked")) {
            TARNEL_LOG(kConversionTag, lang::log::Debug, "Conversion already tracked, doing nothing");
            conversionState = 2;
            return;
        }
    } catch (const std::exception& _error) {
        TARNEL_LOG(kConversionTag, lang::log::Warning, "Failed to read registry: %s", _error.what());
    }
    if (identity->getPlayerId().empty()) {
        TARNEL_LOG(kConversionTag, lang::log::Debug, "Session login not yet done, retrying later.");
        return;
    }
    conversionState = 1;
    core::ParameterList fields{{"did", core::getDeviceId()}};
    const ads::Config::Map device = ads::Config::getDeviceParameters();
    if (!device.empty()) {
        util::JSON object(util::JSON::Object);
        for (const auto& [name, value] : device)
            object[name] = util::JSON(value);
        fields.emplace_back("cs", object.toString());
    }
    ServiceRequest request = ads::AdRequester::makeRequest("track/download");
    request.setBody(FormDataBody(fields));
    httpPost(
        identity, request,
        [this](const net::HttpResponse& _response) {
            if (_response.statusCode == 200) {
                {
                    util::RegistryAccessor accessor;
                    util::RegistryAccessor::getRegistry()["ads"]["conversionTracked"] = util::JSON(true);
                }
                TARNEL_LOG(kConversionTag, lang::log::Debug, "Conversion successfully tracked");
                conversionState = 2;
            } else {
                TARNEL_LOG(kConversionTag, lang::log::Warning, "Failed with status: %d", _response.statusCode);
                conversionState = 0;
            }
        },
        [this](const net::HttpError& _error) {
            TARNEL_LOG(kConversionTag, lang::log::Warning, "Failed: %s", _error.message.c_str());
            conversionState = 0;
        });
}

Ads::State Ads::Impl::getState(const std::string& _placement)
{
    const ads::Ad* ad = find(_placement);
    if (ad == nullptr) {
        TARNEL_LOG(kTag, lang::log::Error, "getState() called for an unknown placement");
        return NOT_READY;
    }
    return State(ad->state);
}

void Ads::Impl::handleClick(const std::string& _placement)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr) {
        TARNEL_LOG(kTag, lang::log::Error, "handleClick() called for an unknown placement");
        return;
    }
    if (!ad->renderer) {
        TARNEL_LOG(kTag, lang::log::Error, "handleClick() called for a placement w/o a renderer");
        return;
    }
    const std::string link = ad->field("link");
    if (link.empty())
        return;
    // The host reports the player's own tap on its drawing.
    ad->tapped = true;
    openLink(_placement, link, ad->field("linkEmbeddable") == "true");
    trackEvent(_placement, 1, "");
}

void Ads::Impl::trackEvent(const std::string& _placement, int32_t _type, const std::string& _id)
{
    ads::Ad* ad = find(_placement);
    if (ad == nullptr) {
        TARNEL_LOG(kTag, lang::log::Error, "trackEvent() called for an unknown placement");
        return;
    }
    if (_type == 2) {
        lang::analytics::logEvent("ads_placement_available", {{"placement", _placement}});
        return;
    }
    if (!ad->renderer) {
        TARNEL_LOG(kTag, lang::log::Error, "trackEvent() called for a placement w/o a renderer");
        return;
    }
    if (_type == 1) {
        ad->requester->sendClickImage(_id.empty() ? ad->field("linkId") : _id);
        fireClickLinks(_placement);
    } else if (_type == 0) {
        ad->requester->sendImpressionImage(_id.empty() ? ad->field("adId") : _id, ad->unseenAds);
        fireImpressionLinks(_placement);
        if (!ad->consumed) {
            ad->consumed = true;
            scheduleNextAvailable(*ad);
        }
    }
}

void Ads::Impl::openLink(const std::string& _placement, const std::string& _url, bool _embeddable)
{
    const std::string scheme = ads::kCommandScheme;
    if (!ads::startsWith(_url, scheme)) {
        openUrl(_url, _embeddable);
        return;
    }
    const std::string rest = _url.substr(scheme.size());
    const std::size_t separator = rest.find(';');
    const std::string action = rest.substr(0, separator);
    const std::string fallback = separator == std::string::npos ? std::string() : rest.substr(separator + 1);
    if (!action.empty() && handleCustomUrl(_placement, action)) {
        hide(_placement);
        return;
    }
    openUrl(fallback, _embeddable);
}

bool Ads::Impl::handleCustomUrl(const std::string& _placement, const std::string& _action)
{
    if (_placement.empty())
        return false;
    // An ad's page can navigate by itself: an action reaches the game only after the player
    // tapped this ad, once per tap, and only when the game allowed it.
    ads::Ad* ad = find(_placement);
    const bool tapped = ad != nullptr && ad->tapped;
    if (ad != nullptr)
        ad->tapped = false;
    if (!tapped || allowedActions.count(_action) == 0) {
        TARNEL_LOG(kTag, lang::log::Warning, "Ad action '%s' refused: %s", _action.c_str(),
                   tapped ? "not allowed" : "no tap on the ad");
        return false;
    }
    for (const UrlHandler& handler : std::vector<UrlHandler>(urlHandlers))
        if (handler && handler(_placement, _action))
            return true;
    return false;
}

void Ads::Impl::openUrl(const std::string& _url, bool _embeddable)
{
    if (_url.empty())
        return;
    // Only web addresses leave the ad: another scheme could start any handler of the desktop.
    if (!ads::isWebAddress(_url)) {
        TARNEL_LOG(kTag, lang::log::Warning, "Refused to open a link that is not http(s)");
        return;
    }
    if (_embeddable) {
        if (!browser)
            browser = std::make_unique<ads::EmbeddedBrowser>([this] {
                // Closed from inside its own call: freed on the next host turn.
                postCallback([this] { browser.reset(); });
            });
        browser->load(_url);
        browser->present();
        return;
    }
    pf::Launcher().openURL(_url);
}

void Ads::Impl::openAppStoreRequested(const std::string& _storeId)
{
    if (_storeId.empty())
        return;
    appStoreView = std::make_unique<ads::AppStoreView>([this] { postCallback([this] { appStoreView.reset(); }); });
    appStoreView->load(_storeId);
}

lang::Ptr<ContentCache> Ads::Impl::getContentCache()
{
    if (!contentCache) {
        contentCache = new ContentCache(*this, ads::kContentCacheFolder, kContentCacheBytes);
        const std::string agent = ads::AdRequester::userAgentHeader();
        if (!agent.empty())
            contentCache->setHeaders({agent});
    }
    return contentCache;
}

void Ads::Impl::fireImpressionLinks(const std::string& _placement)
{
    if (ads::Ad* ad = find(_placement))
        for (const std::string& url : std::vector<std::string>(ad->impressionLinks))
            trackingSender->track3rdParty(url);
}

void Ads::Impl::fireClickLinks(const std::string& _placement)
{
    if (ads::Ad* ad = find(_placement))
        for (const std::string& url : std::vector<std::string>(ad->clickLinks))
            trackingSender->track3rdParty(url);
}

void Ads::Impl::sizeChanged(ads::View*, int32_t _width, int32_t _height, const std::string& _placement)
{
    if (sizeListener)
        sizeListener(_placement, _width, _height);
}

void Ads::Impl::track3rdParty(ads::View*, const std::string& _url, const std::string&)
{
    trackingSender->track3rdParty(_url);
}

void Ads::Impl::linkClicked(ads::View*, const std::string& _url, bool _embeddable, const std::string& _placement)
{
    openLink(_placement, _url, _embeddable);
}

} // namespace zcs
