#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/Ads.h"
#include "zcs/ads/AdsMetrics.h"
#include "zcs/ads/View.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/ContentCache.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zcs {
namespace ads {
class AppStoreView;
class Config;
class EmbeddedBrowser;
class TrackingEventSender;
} // namespace ads

// The ads manager: the "Ads" cloud service whose worker carries the requesters' HTTP, the
// conversion and the outside tracking links, and the listener of every ad view. One record per
// placement, fetched one at a time. Host thread only, but for the conversion's answer.
class Ads::Impl : public core::AsyncServiceBase, public ads::ViewListener {
public:
    static constexpr int64_t kSessionRestartMs = 600000;
    static constexpr int64_t kStaleReadyMs = 3600000;
    static constexpr uint64_t kContentCacheBytes = 10485760;
    // Outside tracking links one ad may fire, each of its impression and click lists.
    static constexpr std::size_t kMaxOutsideLinks = 16;

    explicit Impl(std::shared_ptr<IdentitySessionBase> _identity);
    ~Impl() override;

    // Facade operations.
    void load(const std::string& _placement, Renderer _renderer, const int32_t* _frame);
    void loadInRelativeRect(const std::string& _placement, float _x, float _y, float _width, float _height);
    void startSession();
    bool show(const std::string& _placement);
    void hide(const std::string& _placement);
    State getState(const std::string& _placement);
    void handleClick(const std::string& _placement);
    void trackEvent(const std::string& _placement, int32_t _type, const std::string& _id);

    StateListener stateListener;
    SizeListener sizeListener;
    std::vector<UrlHandler> urlHandlers;
    std::set<std::string> allowedActions;
    RewardListener rewardListener;

    // ViewListener.
    void stateChanged(ads::View* _view, ads::View::State _state, const std::string& _placement) override;
    void sizeChanged(ads::View* _view, int32_t _width, int32_t _height, const std::string& _placement) override;
    void clicked(ads::View* _view, const std::string& _linkId, const std::string& _placement) override;
    void videoClicked(ads::View* _view, int32_t _percent, const std::string& _linkId, const std::string& _placement) override;
    void impressionShown(ads::View* _view, const std::string& _adId, const std::string& _placement) override;
    void videoCompleted(ads::View* _view, int32_t _percent, const std::string& _adId, const std::string& _placement) override;
    void track3rdParty(ads::View* _view, const std::string& _url, const std::string& _placement) override;
    void linkClicked(ads::View* _view, const std::string& _url, bool _embeddable, const std::string& _placement) override;
    void errorOccurred(ads::View* _view, int32_t _code, const std::string& _message) override;
    void openAppStoreRequested(const std::string& _storeId) override;

    // Lifecycle, public for the kit's tests and the benchmark.
    ads::Ad* find(const std::string& _placement);
    ads::Config& getConfig() { return *config; }
    lang::Ptr<ContentCache> getContentCache();
    void refresh(const std::string& _placement);
    void openLink(const std::string& _placement, const std::string& _url, bool _embeddable);
    int32_t getConversionState() const { return conversionState; }
    bool isFetchInFlight() const { return fetchInFlight; }
    // The tracking sender; a test may put its own in.
    void setTrackingSender(std::unique_ptr<ads::TrackingEventSender> _sender);
    // The uptime clock of the session, staleness and display waits; a test may move its own.
    void setClock(std::function<int64_t()> _clock) { clock = std::move(_clock); }

private:
    struct QueuedFetch {
        std::string placement;
        int32_t width = 0;
        int32_t height = 0;
        bool usePendingPassback = false;
        bool previousShown = false;
        std::shared_ptr<ads::AdRequester> requester;
    };

    ads::Ad& createAd(const std::string& _placement);
    void fetchWhenConfigReady(ads::Ad& _ad, const std::string& _placement);
    void handleConfigReady();
    void refreshStalePlacements();
    void trackConversion();
    bool handleCustomUrl(const std::string& _placement, const std::string& _action);
    void openUrl(const std::string& _url, bool _embeddable);
    void fireImpressionLinks(const std::string& _placement);
    void fireClickLinks(const std::string& _placement);

    void requestAd(ads::Ad& _ad, const std::string& _placement);
    void fetchNext();
    void adRequesterStateChanged(const std::string& _placement, ads::AdRequester::State _state,
                                 const ads::AdRequester::AdMap& _map);
    void onRequesterReady(ads::Ad& _ad, const std::string& _placement);
    void onTrackingHandled(const std::string& _placement, const std::string& _path, bool _success, int32_t _count);
    void reload(const std::string& _placement);
    void markReady(ads::Ad& _ad, const std::string& _placement);
    bool canShow(const ads::Ad& _ad);
    bool showView(ads::Ad& _ad, const std::string& _placement);
    bool scheduleDisplayTimer(ads::Ad& _ad, const std::string& _placement);
    void onDisplayTimer(const std::string& _placement);
    void scheduleNextAvailable(ads::Ad& _ad);
    void setConfigCounter(ads::Ad& _ad);
    static std::string getConfigSdkName(const ads::Ad& _ad);
    void parse3rdPartyTrackingLinks(ads::Ad& _ad);
    void removeViewFromCache(ads::View* _view);
    std::vector<std::string> placementsUsingView(ads::View* _view);
    std::vector<std::string> cachedAdIds(const std::string& _placement);
    static bool isNativeContent(const std::map<std::string, std::string>& _params);
    void notifyState(ads::Ad& _ad, const std::string& _placement, int32_t _state);
    void notifyReward(const std::string& _placement, RewardResult _result);
    void onViewHidden(ads::View* _view, const std::string& _placement);
    void onViewFailed(ads::View* _view);
    // The view leaves the record; it is freed once nothing of the manager refers to it.
    void dropView(ads::Ad& _ad);

    std::function<int64_t()> clock;
    std::shared_ptr<ads::Config> config;
    std::map<std::string, std::unique_ptr<ads::Ad>> ads;
    std::map<std::string, std::shared_ptr<ads::View>> cachedViews;
    ads::AdsMetrics metrics;
    int64_t lastHiddenAt = -1;
    int64_t pausedAt = -1;
    std::atomic<int32_t> conversionState{0};
    lang::Ptr<lang::event::Link> pausedLink;
    lang::Ptr<lang::event::Link> resumedLink;
    lang::Ptr<ContentCache> contentCache;
    std::unique_ptr<ads::TrackingEventSender> trackingSender;
    std::unique_ptr<ads::AppStoreView> appStoreView;
    std::unique_ptr<ads::EmbeddedBrowser> browser;
    std::deque<QueuedFetch> fetchQueue;
    bool fetchInFlight = false;
    std::vector<std::string> waitingForConfig;
    // Views let go of while one of their own calls may still be running; freed on the next host turn.
    std::vector<std::shared_ptr<ads::View>> retired;
};

} // namespace zcs
