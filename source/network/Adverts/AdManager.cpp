/*
 * Runs the game's adverts along two paths and passes their outcomes on through static channels and
 * signals. Extension providers are requested one at a time by UpdateRequests, held once loaded,
 * then shown by ShowLoadedAd. Placement adverts go straight to the ProviderHivelet backend, and
 * their reports come back through the finished and reward channels. While some placement adverts
 * play, window input is off and the host's sound is stopped, so each way out has to restore both.
 * The constructor creates the channels the other methods use, and Initialise must run before
 * provider adverts are requested or shown.
 */
#include "source/network/Adverts/AdManager.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Assert.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/ProviderHivelet.h"

#include <algorithm>
#include <string>

namespace Kelvane::Engine::Adverts {

namespace {

AdManager* s_instance = nullptr;
EventChannel1P<Object*>* s_adFinished = nullptr;
// Carries result codes from 0 to kLastResultCode; 0 tells the listener that no reward was given.
EventChannel1P<int32_t>* s_adResult = nullptr;
// Shared by the free-lives watch and the rewarded video; each adds its own listener when it starts
// and removes it when it ends.
EventChannel1P<IncentivisedAdRewardData*>* s_incentivisedReward = nullptr;
constexpr int32_t kLastResultCode = 3;
constexpr int32_t kSelectorPriority = 2;
constexpr int32_t kSelectorRoundRobin = 3;

// The wait before the next request by the failure streak: 0, 1, 2, 3, 4 or more.
int32_t RetryDelayForStreak(int32_t _streak)
{
    constexpr int32_t kDelays[] = {0, 1000, 3000, 10000, 30000};
    // The streak is clamped to the table: 2 waits 3000 ms, while 7 is read as 4 and waits 30000
    // ms.
    return kDelays[std::clamp(_streak, 0, 4)];
}

void SetWindowInput(bool _enabled)
{
    if (Window* window = Window::s_instance)
        window->SetInputEnabled(_enabled);
}

bool IsExtensionProvider(const Provider* _provider)
{
    return IsInstanceOf<ThirdPartyExtensionProvider>(_provider);
}

} // namespace

AdManager::AdManager() : m_stats(std::make_unique<ProviderStatsSystem>())
{
    // The newest manager takes over as the instance. Its fresh channels replace the old ones, so
    // listeners added to those are gone and must be added again.
    s_instance = this;
    delete s_adFinished;
    s_adFinished = new EventChannel1P<Object*>();
    s_adFinished->AddListener(this, &AdManager::OnAdFinished);
    delete s_adResult;
    s_adResult = new EventChannel1P<int32_t>();
    delete s_incentivisedReward;
    s_incentivisedReward = new EventChannel1P<IncentivisedAdRewardData*>();
}

AdManager::~AdManager()
{
    // Done before the instance check, since a replaced manager can still be waiting on the window,
    // which would then call a destroyed object.
    if (Window* window = Window::s_instance)
        window->OnTransitionsFinished.Disconnect({this, &AdManager::FinishRewardedAd});
    // When a newer manager has taken over, the channels belong to it and must outlive this one.
    if (s_instance != this)
        return;
    s_adFinished->RemoveListener(this, &AdManager::OnAdFinished);
    s_instance = nullptr;
    delete s_adFinished;
    s_adFinished = nullptr;
    delete s_adResult;
    s_adResult = nullptr;
    delete s_incentivisedReward;
    s_incentivisedReward = nullptr;
}

AdManager* AdManager::GetInstance()
{
    return s_instance;
}

EventChannel1P<Object*>* AdManager::GetAdFinishedChannel()
{
    return s_adFinished;
}

EventChannel1P<int32_t>* AdManager::GetAdResultChannel()
{
    return s_adResult;
}

EventChannel1P<IncentivisedAdRewardData*>* AdManager::GetIncentivisedRewardChannel()
{
    return s_incentivisedReward;
}

bool AdManager::ShowAd(int32_t _adType)
{
    ProviderHivelet* backend = GetProvider<ProviderHivelet>();
    const auto* connectivity = Crosslane_Legacy::ServiceManager::GetInstance()
                                   ->GetService<Crosslane_Legacy::ConnectivityService>();
    if (backend == nullptr || connectivity == nullptr || !backend->IsPlacementReady(_adType)
        || !connectivity->IsConnected())
        return false;
    // Sound and input are switched off only after the readiness checks, so an early false leaves
    // nothing to restore.
    if (s_host != nullptr)
        s_host->StopMusic();
    // Added before the show, so that a close reported during the call is heard too.
    s_adFinished->AddListener(this, &AdManager::OnRewardedAdClosed);
    SetWindowInput(false);
    if (!backend->ShowPlacement(Fizzgrove::AdHelper::GetPlacementName(_adType).CStr())) {
        // Refused by the ads service: no close will come to give input and sound back.
        s_adFinished->RemoveListener(this, &AdManager::OnRewardedAdClosed);
        SetWindowInput(true);
        if (s_host != nullptr)
            s_host->ResumeSound();
        return false;
    }
    return true;
}

// Hands input back at once when the window is still, or after its transitions when they are
// running.
void AdManager::OnRewardedAdClosed(Object*)
{
    Window* window = Window::s_instance;
    if (window != nullptr && window->IsTransitioning()) {
        // Once: a second close report before the transitions end adds nothing.
        s_adFinished->RemoveListener(this, &AdManager::OnRewardedAdClosed);
        window->OnTransitionsFinished.Connect({this, &AdManager::FinishRewardedAd});
        return;
    }
    FinishRewardedAd();
}

void AdManager::FinishRewardedAd()
{
    if (s_host != nullptr)
        s_host->ResumeSound();
    // Makes the wait for transitions a single one; without it, later transitions would end this
    // advert again.
    if (Window* window = Window::s_instance)
        window->OnTransitionsFinished.Disconnect({this, &AdManager::FinishRewardedAd});
    s_adFinished->RemoveListener(this, &AdManager::OnRewardedAdClosed);
    SetWindowInput(true);
    // Sent last, so listeners find sound and input already restored.
    AdFinishedSignal.Emit();
}

bool AdManager::CanWatchAdForLives() const
{
    return s_host != nullptr && s_host->GetFreeLivesAdState() == kFreeLivesOffered;
}

bool AdManager::WatchAdForLives()
{
    ProviderHivelet* backend = GetProvider<ProviderHivelet>();
    // CanWatchAdForLives also proves that the host exists, which the lines below rely on.
    if (m_watchingForLives || backend == nullptr || !CanWatchAdForLives())
        return false;
    m_watchingForLives = true;
    s_incentivisedReward->AddListener(this, &AdManager::OnFreeLivesReward);
    const String& placement = Fizzgrove::AdHelper::GetPlacementName(Fizzgrove::AdHelper::eExtraLivesVideo);
    s_host->SendAdsEvent("lives_for_ads_watched", placement);
    if (!backend->ShowPlacement(placement.CStr())) {
        // A refusal undoes only the listener and the flag, because sound and input are not touched
        // until the advert is accepted.
        s_incentivisedReward->RemoveListener(this, &AdManager::OnFreeLivesReward);
        m_watchingForLives = false;
        return false;
    }
    s_host->PauseSound();
    SetWindowInput(false);
    return true;
}

// Follows one watch through its result codes: 1 arms the reward and keeps the watch open, 0 ends
// it with nothing, and 2 or 3 ends it with lives only if a 1 came before. So 1 then 2 grants,
// while 2 alone does not.
void AdManager::OnFreeLivesReward(IncentivisedAdRewardData* _reward)
{
    s_host->ResumeSound();
    switch (_reward->result) {
    case 1:
        s_rewardArmed = true;
        break;
    case 3:
        FinishFreeLives(s_rewardArmed);
        break;
    case 2:
        if (s_rewardArmed) {
            s_rewardArmed = false;
            FinishFreeLives(true);
        } else {
            // Left waiting, input would stay off for good.
            LogError("adverts: the free-lives advert confirmed a reward it never reported; nothing is granted");
            FinishFreeLives(false);
        }
        break;
    case 0:
        FinishFreeLives(false);
        break;
    default:
        break;
    }
}

// Ends a watch that was shown, whether a result code or the advert's close brings it here.
void AdManager::FinishFreeLives(bool _rewarded)
{
    // The watch is cleared before lives are granted and the signal goes out, so a listener may
    // start another watch from the signal.
    s_incentivisedReward->RemoveListener(this, &AdManager::OnFreeLivesReward);
    m_watchingForLives = false;
    s_rewardArmed = false;
    int32_t lives = 0;
    // Never lifts the player above kMaxLives: 2 lives short with a gift of 3 grants 2, and a full
    // player gets none.
    if (_rewarded)
        lives = std::min(kMaxLives - s_host->GetLives(), s_host->GetLivesToGift());
    if (lives > 0) {
        s_host->SendAdsEvent(
            "ads_for_lives_reward_granted",
            Fizzgrove::AdHelper::GetPlacementName(Fizzgrove::AdHelper::eExtraLivesVideo));
        s_host->GrantLives(lives);
    } else {
        // The difference is negative when the player holds more than kMaxLives; listeners are told
        // 0 instead.
        lives = 0;
    }
    SetWindowInput(true);
    LivesRewardedSignal.Emit(lives);
}

// Clears the retry wait and any request in progress, but keeps an advert that has already loaded.
void AdManager::Initialise(int32_t _selectorType)
{
    m_retryDelayMs = 0;
    m_pendingProvider = nullptr;
    SetSelector(_selectorType);
    // Set after the selector exists, because UpdateRequests uses the selector without a null check
    // once this is true.
    m_initialised = true;
}

void AdManager::SetSelector(int32_t _selectorType)
{
    // Asking for the current type again keeps the selector object, and with it whatever turn or
    // state it holds.
    if (!m_selector || _selectorType != m_selectorType) {
        if (_selectorType == kSelectorRoundRobin)
            m_selector = std::make_unique<ThirdPartyAdSelectorRoundRobin>();
        else if (_selectorType == kSelectorPriority)
            m_selector = std::make_unique<ThirdPartyAdSelectorPriority>();
        else
            m_selector = std::make_unique<ThirdPartyAdSelectorWeighted>();
        m_selectorType = _selectorType;
    }
    // Runs for a kept selector as well, so calling this again hands it the present provider list.
    m_selector->SetProviders(m_providers, m_stats.get());
}

void AdManager::AddProvider(Provider* _provider)
{
    m_providers.push_back(_provider);
    m_stats->AddProvider(_provider);
}

void AdManager::ClearProviders()
{
    m_stats->Reset();
    m_providers.clear();
}

void AdManager::ForgetProvider(const Provider* _provider)
{
    std::erase(m_providers, _provider);
    // These pointers are held apart from the list; one left behind would be used by the next
    // update or show. Clearing the ready one also lets UpdateRequests ask for a new advert.
    for (Provider** held : {&m_readyProvider, &m_pendingProvider, &m_forcedProvider, &m_showingProvider}) {
        if (*held == _provider)
            *held = nullptr;
    }
    // Providers can be forgotten before Initialise, when there is no selector yet.
    if (m_selector)
        m_selector->SetProviders(m_providers, m_stats.get());
}

// Makes later requests go to one provider, or back to the selector when given null. What the
// earlier choice had loaded or was loading is dropped, and the next request need not wait.
void AdManager::SetForcedProvider(Provider* _provider)
{
    // Setting the same provider again must not throw away its loaded advert or cut its retry wait
    // short.
    if (_provider == m_forcedProvider)
        return;
    m_pendingProvider = nullptr;
    m_readyProvider = nullptr;
    m_forcedProvider = _provider;
    m_retryDelayMs = 0;
}

bool AdManager::IsAdAvailable() const
{
    if (m_advertsOff)
        return false;
    // Rewarded adverts count as available even before Initialise, which matters only to the
    // provider path.
    if (m_rewarded.IsReady())
        return true;
    if (!m_initialised || m_readyProvider == nullptr)
        return false;
    KELVANE_ASSERT(IsExtensionProvider(m_readyProvider), "source/network/Adverts/AdManager");
    return true;
}

bool AdManager::ShowLoadedAd()
{
    if (!m_initialised || m_advertsOff)
        return false;
    if (m_readyProvider == nullptr)
        return true;
    KELVANE_ASSERT(IsExtensionProvider(m_readyProvider), "source/network/Adverts/AdManager");
    m_readyProvider->Show();
    // Marks the advert as on screen, which is how OnAdFinished knows that a close uses up the
    // loaded advert.
    m_showingProvider = m_readyProvider;
    m_stats->OnShown(m_readyProvider);
    return true;
}

// Hears the close of adverts from both paths, so the flags decide whose close it is.
void AdManager::OnAdFinished(Object*)
{
    // Watched to its end, the advert may close before the server's confirmation arrives; that
    // confirmation, or its failure, finishes the watch.
    if (m_watchingForLives && !s_rewardArmed) {
        // Closed with no grant or refusal reported: the player gets input and sound back.
        LogError("adverts: the free-lives advert closed without a reward result; nothing is granted");
        s_host->ResumeSound();
        FinishFreeLives(false);
    }
    if (m_watchingRewardedVideo && !m_rewardedVideoEarned) {
        // Closed before a reward was earned: the screen hears "no reward" and goes on.
        LogError("rewarded adverts: the advert closed without a result; nothing is granted");
        // Stopped before the result is sent, since a listener that asks for another advert would
        // be refused while the watch is on.
        StopRewardedVideo();
        if (s_adResult != nullptr)
            s_adResult->Fire(0);
    }
    // The close was of a placement advert, so a provider advert that is loaded but not yet shown
    // stays ready.
    if (m_showingProvider == nullptr)
        return;
    m_readyProvider = nullptr;
    m_showingProvider = nullptr;
}

// Does one step per call: count down the wait, follow the pending request, or start a new one. A
// loaded advert stops the cycle until it has been shown and closed or is dropped.
void AdManager::UpdateRequests()
{
    if (!m_initialised || m_providers.empty())
        return;
    const float frameMs = GetFrameDelta();
    // Ahead of the pause check, so the selector's time runs on while requests are held back.
    m_selector->Update(frameMs);
    if (m_paused || m_advertsOff || m_readyProvider != nullptr)
        return;
    if (m_retryDelayMs >= 1) {
        // Whole milliseconds only: a frame of 16.7 takes off 16, so a wait of 1000 lasts 63 such
        // frames and the request goes out on the next.
        m_retryDelayMs -= int32_t(frameMs);
        return;
    }
    if (m_pendingProvider != nullptr) {
        // Only extension providers answer here; any other kind is never followed.
        if (!IsExtensionProvider(m_pendingProvider))
            return;
        // A loading provider counts its time-out down on every read, so a frame
        // without an answer reads it twice.
        if (m_pendingProvider->GetState() == Provider::kLoaded) {
            m_stats->OnLoaded(m_pendingProvider);
            m_readyProvider = m_pendingProvider;
            m_pendingProvider = nullptr;
        } else if (m_pendingProvider->GetState() == Provider::kFailed) {
            m_stats->OnFailed(m_pendingProvider);
            m_pendingProvider = nullptr;
            // Read after the failure is recorded; a streak of 1 waits 1000 ms and a streak of 3
            // waits 10000 ms.
            m_retryDelayMs = RetryDelayForStreak(m_stats->GetFailureStreak());
        }
        return;
    }
    Provider* chosen = m_forcedProvider != nullptr ? m_forcedProvider : m_selector->SelectProvider();
    if (chosen == nullptr)
        return;
    m_pendingProvider = chosen;
    chosen->RequestAd(1);
}

// Prefers the backend's placement and turns to m_rewarded only when that placement is not ready.
// Results arrive through OnRewardedVideoReward in the first case and through Update in the second.
bool AdManager::ShowRewardedAd(int32_t _adType)
{
    if (m_advertsOff || m_watchingForLives || m_watchingRewardedVideo)
        return false;
    ProviderHivelet* backend = GetProvider<ProviderHivelet>();
    if (backend != nullptr && backend->IsPlacementReady(_adType)) {
        m_watchingRewardedVideo = true;
        // Cleared here because StopRewardedVideo leaves the last watch's value in place.
        m_rewardedVideoEarned = false;
        s_incentivisedReward->AddListener(this, &AdManager::OnRewardedVideoReward);
        if (backend->ShowPlacement(Fizzgrove::AdHelper::GetPlacementName(_adType).CStr()))
            return true;
        // A refused show ends the attempt; it does not fall through to m_rewarded.
        StopRewardedVideo();
        return false;
    }
    return m_rewarded.Show();
}

void AdManager::OnRewardedVideoReward(IncentivisedAdRewardData* _reward)
{
    if (_reward->result < 0 || _reward->result > kLastResultCode) {
        LogError(("rewarded adverts: result code " + std::to_string(_reward->result) + " is not 0 to 3; it is dropped")
                     .c_str());
        return;
    }
    // Code 1 is passed on but keeps the watch open for the final report: 1 then 2 sends both
    // codes, while 2 alone sends 0.
    if (_reward->result == 1) {
        m_rewardedVideoEarned = true;
        if (s_adResult != nullptr)
            s_adResult->Fire(1);
        return;
    }
    // A grant or a refusal ends the advert's reports; a grant of nothing earned
    // reaches the screen as "no reward", which it can go on from.
    int32_t code = _reward->result;
    if (code != 0 && !m_rewardedVideoEarned) {
        LogError("rewarded adverts: a grant came before any reward was earned; nothing is granted");
        code = 0;
    }
    // Ended before the code is sent, so a listener can ask for the next advert at once.
    StopRewardedVideo();
    if (s_adResult != nullptr)
        s_adResult->Fire(code);
}

void AdManager::StopRewardedVideo()
{
    m_watchingRewardedVideo = false;
    s_incentivisedReward->RemoveListener(this, &AdManager::OnRewardedVideoReward);
}

uint32_t AdManager::ChooseRewardedReward(uint32_t _fallback) const
{
    // A missing host and a host without a choice give the same kNoReward, and both lead to the
    // fallback.
    const uint32_t chosen = s_host != nullptr ? s_host->ChooseIncentivisedReward() : AdManagerHost::kNoReward;
    return chosen != AdManagerHost::kNoReward ? chosen : _fallback;
}

void AdManager::Update()
{
    UpdateRequests();
    int32_t code = 0;
    // Takes at most one result per call, so several waiting results reach listeners over several
    // updates.
    if (!m_rewarded.TakeNextResult(code))
        return;
    if (code < 0 || code > kLastResultCode) {
        LogError(("rewarded adverts: result code " + std::to_string(code) + " is not 0 to 3; it is dropped").c_str());
        return;
    }
    // A manager that has been replaced still takes its result, but must not send it on the newer
    // manager's channel.
    if (s_instance == this && s_adResult != nullptr)
        s_adResult->Fire(code);
}

bool AdManager::IsPlacementReady(int32_t _adType) const
{
    // Either source is enough: the backend's own answer, or the flag set through
    // SetPlacementReady.
    if (const ProviderHivelet* backend = GetProvider<ProviderHivelet>(); backend && backend->IsPlacementReady(_adType))
        return true;
    return _adType >= 0 && _adType < kPlacementCount && m_ready[_adType];
}

void AdManager::SetPlacementReady(int32_t _adType, bool _ready)
{
    // Types outside the m_ready array are ignored, and no change is announced for them.
    if (_adType < 0 || _adType >= kPlacementCount)
        return;
    m_ready[_adType] = _ready;
    // Called after the flag is stored, so whoever reacts reads the new state; it also runs when
    // the value is unchanged.
    OnPlacementStateChanged();
}

} // namespace Kelvane::Engine::Adverts
