#include "source/network/Adverts/AdManager.h"

#include "engine/Core/Assert.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"

#include <algorithm>
#include <string>

namespace Kelvane::Engine::Adverts {

namespace {

AdManager* s_instance = nullptr;
EventChannel1P<Object*>* s_adFinished = nullptr;
EventChannel1P<int32_t>* s_adResult = nullptr;
constexpr int32_t kLastResultCode = 3;
constexpr int32_t kSelectorPriority = 2;
constexpr int32_t kSelectorRoundRobin = 3;

// The wait before the next request by the failure streak: 0, 1, 2, 3, 4 or more.
int32_t RetryDelayForStreak(int32_t _streak)
{
    constexpr int32_t kDelays[] = {0, 1000, 3000, 10000, 30000};
    return kDelays[std::clamp(_streak, 0, 4)];
}

bool IsExtensionProvider(const Provider* _provider)
{
    return IsInstanceOf<ThirdPartyExtensionProvider>(_provider);
}

} // namespace

AdManager::AdManager() : m_stats(std::make_unique<ProviderStatsSystem>())
{
    s_instance = this;
    delete s_adFinished;
    s_adFinished = new EventChannel1P<Object*>();
    s_adFinished->AddListener(this, &AdManager::OnAdFinished);
    delete s_adResult;
    s_adResult = new EventChannel1P<int32_t>();
}

AdManager::~AdManager()
{
    if (s_instance != this)
        return;
    s_adFinished->RemoveListener(this, &AdManager::OnAdFinished);
    s_instance = nullptr;
    delete s_adFinished;
    s_adFinished = nullptr;
    delete s_adResult;
    s_adResult = nullptr;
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

void AdManager::Initialise(int32_t _selectorType)
{
    m_retryDelayMs = 0;
    m_pendingProvider = nullptr;
    SetSelector(_selectorType);
    m_initialised = true;
}

void AdManager::SetSelector(int32_t _selectorType)
{
    if (!m_selector || _selectorType != m_selectorType) {
        if (_selectorType == kSelectorRoundRobin)
            m_selector = std::make_unique<ThirdPartyAdSelectorRoundRobin>();
        else if (_selectorType == kSelectorPriority)
            m_selector = std::make_unique<ThirdPartyAdSelectorPriority>();
        else
            m_selector = std::make_unique<ThirdPartyAdSelectorWeighted>();
        m_selectorType = _selectorType;
    }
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

void AdManager::SetForcedProvider(Provider* _provider)
{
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
    m_showingProvider = m_readyProvider;
    m_stats->OnShown(m_readyProvider);
    return true;
}

void AdManager::OnAdFinished(Object*)
{
    if (m_showingProvider == nullptr)
        return;
    m_readyProvider = nullptr;
    m_showingProvider = nullptr;
}

void AdManager::UpdateRequests()
{
    if (!m_initialised || m_providers.empty())
        return;
    const float frameMs = GetFrameDelta();
    m_selector->Update(frameMs);
    if (m_paused || m_advertsOff || m_readyProvider != nullptr)
        return;
    if (m_retryDelayMs >= 1) {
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

bool AdManager::ShowRewardedAd()
{
    return !m_advertsOff && m_rewarded.Show();
}

void AdManager::Update()
{
    UpdateRequests();
    int32_t code = 0;
    if (!m_rewarded.TakeNextResult(code))
        return;
    if (code < 0 || code > kLastResultCode) {
        LogError(("rewarded adverts: result code " + std::to_string(code) + " is not 0 to 3; it is dropped").c_str());
        return;
    }
    if (s_instance == this && s_adResult != nullptr)
        s_adResult->Fire(code);
}

bool AdManager::IsPlacementReady(int32_t _adType) const
{
    return _adType >= 0 && _adType < kPlacementCount && m_ready[_adType];
}

void AdManager::SetPlacementReady(int32_t _adType, bool _ready)
{
    if (_adType >= 0 && _adType < kPlacementCount)
        m_ready[_adType] = _ready;
}

} // namespace Kelvane::Engine::Adverts
