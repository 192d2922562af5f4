#pragma once
#include "engine/Adverts/Provider.h"
#include "engine/Adverts/ProviderStatsSystem.h"
#include "engine/Adverts/ThirdPartyAdSelectors.h"
#include "engine/Application/AppComponent.h"
#include "engine/Core/EventChannel.h"
#include "engine/Signals/Signal.h"
#include "source/network/Adverts/IncentivisedAdRewardData.h"
#include "source/network/Adverts/LocalRewardedProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvane::Engine::Adverts {

// What the rewarded adverts need of the game above them: the free-lives offer's
// state, the player's lives and their grant, the analytics and the sound. The
// application sets it at start-up.
class AdManagerHost {
public:
    virtual ~AdManagerHost() = default;
    // The free-lives offer's state; 4 when the advert may be watched.
    virtual int32_t GetFreeLivesAdState() = 0;
    virtual int32_t GetLives() = 0;
    // "adSettings"."freeLivesAds_NumToGift", 5 when absent.
    virtual int32_t GetLivesToGift() = 0;
    // Adds the lives and counts one watched lives advert for today.
    virtual void GrantLives(int32_t _lives) = 0;
    // The analytics "ads" event with an empty ad unit.
    virtual void SendAdsEvent(const char* _action, const String& _placement) = 0;
    virtual void PauseSound() = 0;
    virtual void ResumeSound() = 0;
    virtual void StopMusic() = 0;
    // The reward a watched rewarded video grants, chosen by the game's incentivised
    // reward engine; kNoReward lets the screen grant its own.
    virtual uint32_t ChooseIncentivisedReward() { return kNoReward; }

    static constexpr uint32_t kNoReward = 2147483647;
};

// The application component that keeps adverts ready and shows them. It asks a
// selector which of its providers to request, follows the request until the
// provider reports a loaded advert or a failure, backs off after failures (1, 3,
// 10, then 30 s by the failure streak) and keeps one advert loaded until a
// screen shows it. It knows which placements are loaded (none until the advert
// backend marks one), owns the channel fired when an advert has closed, and
// shows rewarded adverts through its local provider, whose result codes it
// reports once a frame on the result channel: 0 ended without a reward, 1
// reward earned, 2 grant it and clear the mark, 3 grant it.
class AdManager : public AppComponent {
    KELVANE_CLASS(AdManager, AppComponent)

public:
    AdManager();
    ~AdManager() override;

    // The manager created last; null when none lives.
    static AdManager* GetInstance();
    // Fired with the closing advert's provider (null for none) when an advert
    // has closed; null when no manager lives.
    static EventChannel1P<Object*>* GetAdFinishedChannel();

    // Fired with each rewarded advert's result code (0 to 3); null when no manager lives.
    static EventChannel1P<int32_t>* GetAdResultChannel();
    // Fired by the backend provider with each reward the advert network reports;
    // null when no manager lives.
    static EventChannel1P<IncentivisedAdRewardData*>* GetIncentivisedRewardChannel();

    static void SetHost(AdManagerHost* _host) { s_host = _host; }
    static constexpr int32_t kFreeLivesOffered = 4;
    static constexpr int32_t kMaxLives = 5;
    // The rewarded video of the boosts: the rainbow-bubble voucher's placement.
    static constexpr int32_t kRewardedVideoType = 8;

    // Shows the rewarded placement of the advert type with input off and the
    // music stopped; both come back, and AdFinishedSignal is emitted, when it
    // closes (after the screen transitions). False, changing nothing, without a
    // backend provider, a network connection or a ready placement, or when the
    // ads service refuses to show it.
    bool ShowAd(int32_t _adType);

    // Whether the free-lives offer stands (the host's state is 4).
    bool CanWatchAdForLives() const;
    // Shows the free-lives video with input off and sound paused until it ends;
    // LivesRewardedSignal tells the lives granted. False when it cannot be watched,
    // there is no backend provider or the ads service refuses to show it.
    bool WatchAdForLives();
    bool IsWatchingAdForLives() const { return m_watchingForLives; }

    // Clears the back-off and the pending request, sets the selector (2 priority,
    // 3 round robin, else weighted) and lets Update request adverts.
    void Initialise(int32_t _selectorType);
    // A selector of the same type is kept; either way it gets the providers anew.
    void SetSelector(int32_t _selectorType);
    int32_t GetSelectorType() const { return m_selectorType; }
    // Providers are not owned; the loaded, pending and shown ones stay as they are.
    void AddProvider(Provider* _provider);
    void ClearProviders();
    // Before a provider is destroyed: nothing here refers to it any more.
    void ForgetProvider(const Provider* _provider);
    // Requested instead of asking the selector; a different one drops the
    // pending and loaded adverts and the back-off.
    void SetForcedProvider(Provider* _provider);
    // Nothing is requested while paused (from construction until the map clears it).
    void SetPaused(bool _paused) { m_paused = _paused; }
    bool IsPaused() const { return m_paused; }

    // The first provider of class T or derived from it.
    template <typename T>
    T* GetProvider() const
    {
        for (Provider* provider : m_providers)
            if (IsInstanceOf<T>(provider))
                return static_cast<T*>(provider);
        return nullptr;
    }
    const std::vector<Provider*>& GetProviders() const { return m_providers; }
    Provider* GetForcedProvider() const { return m_forcedProvider; }
    bool IsInitialised() const { return m_initialised; }
    Provider* GetReadyProvider() const { return m_readyProvider; }
    Provider* GetPendingProvider() const { return m_pendingProvider; }
    int32_t GetRetryDelayMs() const { return m_retryDelayMs; }
    ProviderStatsSystem& GetStats() { return *m_stats; }

    // Shows the loaded advert, which stays loaded until it finishes. False when
    // not initialised or adverts are off; true, showing nothing, with none loaded.
    bool ShowLoadedAd();

    // False while adverts are off, or when neither the local rewarded provider
    // nor, once initialised, a loaded provider is ready.
    bool IsAdAvailable() const;
    // False when adverts are off, no provider is ready or the backend's ads service
    // refuses its loaded placement; else the rewarded advert
    // plays and its results follow on the result channel. The backend's placement
    // of the advert type goes first when loaded, the local provider otherwise; a
    // backend advert closed before a reward was earned reports 0, so no screen waits for
    // good, and one closed after waits for the server's confirmation or its failure.
    bool ShowRewardedAd(int32_t _adType = kRewardedVideoType);
    // The incentivised engine's reward for a watched video, else _fallback.
    uint32_t ChooseRewardedReward(uint32_t _fallback) const;
    // The remote "adSettings"."adsOff", set by the application.
    void SetAdvertsOff(bool _off) { m_advertsOff = _off; }
    bool AreAdvertsOff() const { return m_advertsOff; }
    LocalRewardedProvider& GetRewardedProvider() { return m_rewarded; }
    // Requests and follows adverts, then reports the next due result of the
    // local provider; codes outside 0-3 are logged and dropped.
    void Update() override;

    // Whether the placement of that advert type has an advert loaded, as marked
    // here or reported to the backend provider.
    bool IsPlacementReady(int32_t _adType) const;
    // The advert backend's report that a placement was loaded or used up.
    void SetPlacementReady(int32_t _adType, bool _ready);

    // News feeds: placements drawn into a frame of a news screen. A frame source
    // answers the screen's frame in screen pixels {left, top, right, bottom}, or
    // false when the screen has none laid out; the higher layer that owns the
    // screens sets one per news feed.
    using NewsRectSource = std::function<bool(float (&_rect)[4])>;
    void SetNewsRectSource(int32_t _adType, NewsRectSource _source);
    // Asks each news feed's source for its frame and hands it to the backend
    // provider as fractions of the screen; a feed without a frame keeps its old one.
    // The number of frames handed over.
    int32_t SetUpNewsFeeds();
    // Shows or hides the placement of the advert type in its frame. The feed counts
    // as shown from ShowNewsFeed until HideNewsFeed, whether or not the backend has
    // content for it (an empty frame is not reported to the player).
    void ShowNewsFeed(int32_t _adType);
    void HideNewsFeed(int32_t _adType);
    bool IsNewsFeedShown(int32_t _adType) const;
    // The picture the advert backend handed over for a news feed, which the news screens'
    // feed views draw in their frames. Only a JPEG or PNG picture of at most
    // kMaxNewsPictureBytes is kept; anything else is logged and empties the feed. False then,
    // and for an advert type that is no news feed.
    static constexpr size_t kMaxNewsPictureBytes = 4u * 1024u * 1024u;
    bool SetNewsFeedPicture(int32_t _adType, const uint8_t* _bytes, size_t _size);
    // Empty while the feed has no picture.
    const std::vector<uint8_t>& GetNewsFeedPicture(int32_t _adType) const;
    // Changes with every picture handed over (or dropped), so a view knows to load again.
    uint32_t GetNewsFeedPictureVersion(int32_t _adType) const;
    // The advert backend's report that a placement's state changed; emits AdStateSignal.
    void OnPlacementStateChanged() { AdStateSignal.Emit(); }
    // Emitted whenever the advert backend reports a placement's state.
    Crosslane_Legacy::Signal0 AdStateSignal;

    // Emitted with the lives a free-lives advert granted (0 for none).
    Crosslane_Legacy::Signal1<int32_t> LivesRewardedSignal;
    // Emitted when a rewarded placement has closed.
    Crosslane_Legacy::Signal0 AdFinishedSignal;

private:
    static constexpr int32_t kPlacementCount = 12;

    void UpdateRequests();
    void OnAdFinished(Object* _provider);
    void OnRewardedAdClosed(Object* _provider);
    void FinishRewardedAd();
    void OnFreeLivesReward(IncentivisedAdRewardData* _reward);
    // Forwards a backend rewarded advert's reports to the result channel until it ends.
    void OnRewardedVideoReward(IncentivisedAdRewardData* _reward);
    void StopRewardedVideo();
    // Ends the free-lives advert: the lives given (none when _rewarded is false),
    // input back on, LivesRewardedSignal emitted.
    void FinishFreeLives(bool _rewarded);

    static inline AdManagerHost* s_host = nullptr;
    // Set by a reward report of 1, for the grant reports that follow.
    static inline bool s_rewardArmed = false;

    bool m_ready[kPlacementCount] = {};
    bool m_newsShown[kPlacementCount] = {};
    NewsRectSource m_newsRectSources[kPlacementCount];
    std::vector<uint8_t> m_newsPictures[kPlacementCount];
    uint32_t m_newsPictureVersions[kPlacementCount] = {};
    bool m_advertsOff = false;
    LocalRewardedProvider m_rewarded;

    std::unique_ptr<ProviderStatsSystem> m_stats;
    std::unique_ptr<ThirdPartyAdSelectorBase> m_selector;
    int32_t m_selectorType = 0;
    std::vector<Provider*> m_providers;
    Provider* m_readyProvider = nullptr;
    Provider* m_pendingProvider = nullptr;
    Provider* m_forcedProvider = nullptr;
    Provider* m_showingProvider = nullptr;
    int32_t m_retryDelayMs = 0;
    bool m_paused = true;
    bool m_initialised = false;
    bool m_watchingForLives = false;
    bool m_watchingRewardedVideo = false;
    bool m_rewardedVideoEarned = false;
};

} // namespace Kelvane::Engine::Adverts
