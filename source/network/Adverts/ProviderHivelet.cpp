/*
 * Passes show, hide, load and frame requests to the network kit's ads service and turns the
 * signals that come back into ready flags, a load state and reports to the ad manager. The
 * constructor connects the handlers and the destructor disconnects them. A show runs through
 * StartShowing, which enters the placement in m_showing before it calls the service; EndShowing
 * takes it out again on a hide or an early failure. News feeds skip that bookkeeping, and their
 * content goes to the manager as pictures.
 */
#include "source/network/Adverts/ProviderHivelet.h"

#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/IO/FileUtils.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/IncentivisedAdRewardData.h"

#include <cstring>

namespace Kelvane::Engine::Adverts {

namespace {

using Crosslane_Legacy::Hivelet::AdContentEvent;
using Crosslane_Legacy::Hivelet::AdRewardEvent;
using Crosslane_Legacy::Hivelet::AdStateEvent;
using Crosslane_Legacy::Hivelet::HiveletAdsService;
using Fizzgrove::AdHelper;

ProviderHivelet* s_provider = nullptr;
constexpr int32_t kPlacementReady = 3;
constexpr int32_t kPlacementFailed = 4;
constexpr char kArchiveMagic[] = "DTRZ";
constexpr size_t kArchiveMagicSize = 4;

bool IsNewsFeed(const std::string& _placement)
{
    for (int32_t feed :
         {AdHelper::eNewsFeedPause, AdHelper::eNewsFeedXp, AdHelper::eNewsFeedCpl, AdHelper::eNewsFeedLiveOps})
        if (_placement == AdHelper::GetPlacementName(feed).CStr())
            return true;
    return false;
}

void FireAdFinished(ProviderHivelet* _provider)
{
    if (auto* finished = AdManager::GetAdFinishedChannel())
        finished->Fire(_provider);
}

} // namespace

ProviderHivelet::ProviderHivelet()
{
    s_provider = this;
    if (auto* services = Crosslane_Legacy::ServiceManager::GetInstance())
        m_ads = services->GetService<HiveletAdsService>();
    if (m_ads != nullptr) {
        m_ads->m_AdStateChanged.Connect({this, &ProviderHivelet::OnStateChanged});
        m_ads->m_AdShown.Connect({this, &ProviderHivelet::OnShown});
        m_ads->m_AdHidden.Connect({this, &ProviderHivelet::OnHidden});
        m_ads->m_RewardResult.Connect({this, &ProviderHivelet::OnReward});
        m_ads->m_AdContentReceived.Connect({this, &ProviderHivelet::OnContent});
    } else {
        LogError("adverts: the network kit has no ads service; the backend provider shows nothing");
    }
    // Each type gets an entry here; ShowPlacement relies on it, as it uses FindNode's result
    // without a test.
    for (int32_t type = 0; type < AdHelper::eAdTypeCount; ++type)
        m_placements.Insert(AdHelper::GetPlacementName(type), false);
}

ProviderHivelet::~ProviderHivelet()
{
    // The registry may have gone, or destroyed the service, before this provider.
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    if (services->GetService<HiveletAdsService>() != m_ads)
        m_ads = nullptr;
    // Takes back each connection the constructor made; one left behind would let the service call
    // into a destroyed provider.
    if (m_ads != nullptr) {
        m_ads->m_AdStateChanged.Disconnect({this, &ProviderHivelet::OnStateChanged});
        m_ads->m_AdShown.Disconnect({this, &ProviderHivelet::OnShown});
        m_ads->m_AdHidden.Disconnect({this, &ProviderHivelet::OnHidden});
        m_ads->m_RewardResult.Disconnect({this, &ProviderHivelet::OnReward});
        m_ads->m_AdContentReceived.Disconnect({this, &ProviderHivelet::OnContent});
    }
    // A provider created later has already taken the pointer over, so the end of an older one must
    // not clear it.
    if (s_provider == this)
        s_provider = nullptr;
}

ProviderHivelet* ProviderHivelet::GetInstance()
{
    return s_provider;
}

void ProviderHivelet::RequestAd(int32_t)
{
    // A repeated request while loading leaves the running time-out alone. Nothing is asked of the
    // service here: SetRequestedPlacement does that.
    if (m_state != kIdle)
        return;
    m_timeOutMs = kLoadingTimeOutMs;
    m_state = kLoading;
}

void ProviderHivelet::ShowDefault()
{
    // Goes round StartShowing, so the placement is not entered in m_showing and an early failure
    // report for it fires no ad-finished.
    if (m_ads != nullptr)
        m_ads->Show("default");
}

void ProviderHivelet::Show()
{
    // Set idle before the show, so that a state report arriving inside the call is kept and not
    // overwritten.
    m_state = kIdle;
    StartShowing(m_requestedPlacement);
}

int32_t ProviderHivelet::GetState()
{
    // The state from before this call's countdown is returned. With a frame delta of 16, the
    // 3750th read brings 60000 to zero but still answers kLoading; the next one answers kFailed,
    // unless a report has changed the state in between.
    const int32_t state = m_state;
    if (state == kLoading) {
        m_timeOutMs -= GetFrameDelta();
        if (m_timeOutMs <= 0.0f)
            m_state = kFailed;
    } else if (state == kLoaded || state == kFailed) {
        m_timeOutMs = kLoadingTimeOutMs;
    }
    return state;
}

bool ProviderHivelet::ShowPlacement(const std::string& _placement)
{
    const String& interstitial = AdHelper::GetPlacementName(AdHelper::eLevelStartInterstitial);
    if (_placement == interstitial.CStr())
        m_placements.FindNode(interstitial)->m_Value = false;
    return StartShowing(_placement);
}

bool ProviderHivelet::StartShowing(const std::string& _placement)
{
    if (m_ads == nullptr)
        return false;
    if (IsNewsFeed(_placement))
        return m_ads->Show(_placement);
    // A refused show (another advert on screen, the ad not loaded or its video gone) is never
    // hidden, and a network's ad may fail inside the call: the caller hears either from the
    // answer, not from a report that would come before it listens or not at all.
    m_onScreen.erase(_placement);
    // Entered before the call, because a failure or hide reported inside it makes EndShowing erase
    // the entry; its absence afterwards means the advert has already ended, whatever Show
    // answered. The on-screen mark is dropped first, since an old one would make OnStateChanged
    // ignore an early failure.
    m_showing.insert(_placement);
    m_showCall = _placement;
    const bool shown = m_ads->Show(_placement);
    m_showCall.clear();
    if (m_showing.count(_placement) == 0)
        return false;
    if (!shown)
        m_showing.erase(_placement);
    return shown;
}

void ProviderHivelet::EndShowing(const std::string& _placement)
{
    m_showing.erase(_placement);
    m_onScreen.erase(_placement);
    // m_showCall is empty between show calls, so only the placement being shown at this moment is
    // held back; another one that ends meanwhile still fires.
    if (_placement != m_showCall)
        FireAdFinished(this);
}

void ProviderHivelet::HidePlacement(const std::string& _placement)
{
    if (m_ads != nullptr)
        m_ads->Hide(_placement);
}

bool ProviderHivelet::IsPlacementReady(int32_t _adType) const
{
    bool ready = false;
    m_placements.TryGetValue(AdHelper::GetPlacementName(_adType), ready);
    return ready;
}

void ProviderHivelet::SetRequestedPlacement(const std::string& _placement)
{
    // Stored before the load is asked for, so that a ready report arriving inside that call
    // already matches in OnStateChanged.
    m_requestedPlacement = _placement;
    LoadPlacement(_placement);
}

void ProviderHivelet::LoadPlacement(const std::string& _placement)
{
    if (m_ads != nullptr)
        m_ads->LoadPlacement(_placement, true);
}

void ProviderHivelet::SetPlacementFrame(const std::string& _placement, float _x, float _y, float _width,
                                        float _height)
{
    if (m_ads != nullptr)
        m_ads->SetPlacementRect(_placement, _x, _y, _width, _height);
}

std::string ProviderHivelet::GetPromoArchivePath(int32_t _platform)
{
    return std::string(_platform == 1 ? "cache://" : "ram://") + "cross_promo.dz";
}

void ProviderHivelet::OnStateChanged(AdStateEvent& _event)
{
    const String name(_event.placement.c_str());
    if (_event.state == kPlacementFailed) {
        if (m_placements.ContainsKey(name))
            m_placements.FindNode(name)->m_Value = false;
        m_state = kFailed;
        // A network's ad that fails before it is on screen is reported failed, never hidden.
        // One on screen reports not ready as it reloads, before its hide.
        if (m_showing.count(_event.placement) > 0 && m_onScreen.count(_event.placement) == 0)
            EndShowing(_event.placement);
    } else if (_event.state == kPlacementReady) {
        if (m_placements.ContainsKey(name))
            m_placements.FindNode(name)->m_Value = true;
        if (_event.placement == m_requestedPlacement)
            m_state = kLoaded;
    }
    // Told last, so that listeners of AdStateSignal read the flags as this report left them.
    // States other than ready and failed change nothing here but are passed on too.
    if (AdManager* manager = AdManager::GetInstance())
        manager->OnPlacementStateChanged();
}

void ProviderHivelet::OnShown(bool, const std::string& _placement)
{
    // The mark decides how a later failure is read: with it the advert's end waits for the hide,
    // without it the failure itself is the end.
    if (!IsNewsFeed(_placement))
        m_onScreen.insert(_placement);
}

void ProviderHivelet::OnHidden(bool, const std::string& _placement)
{
    // The pause's page hides on each of its cycles: that ends no advert anyone waits for.
    if (IsNewsFeed(_placement))
        return;
    EndShowing(_placement);
}

void ProviderHivelet::OnReward(AdRewardEvent& _event)
{
    // The reward lives on this stack frame, so a listener that needs it after the call must copy
    // it, not keep the pointer.
    IncentivisedAdRewardData reward{_event.result, String(_event.data.c_str())};
    if (auto* rewards = AdManager::GetIncentivisedRewardChannel())
        rewards->Fire(&reward);
}

void ProviderHivelet::OnContent(AdContentEvent& _event)
{
    // A news feed's content is the picture its screens draw.
    for (int32_t feed : {AdHelper::eNewsFeedPause, AdHelper::eNewsFeedXp, AdHelper::eNewsFeedCpl, AdHelper::eNewsFeedLiveOps})
        if (_event.placement == AdHelper::GetPlacementName(feed).CStr()) {
            // The checks on the bytes are left to SetNewsFeedPicture; while no manager lives, the
            // picture is dropped.
            if (AdManager* manager = AdManager::GetInstance())
                manager->SetNewsFeedPicture(feed, _event.data, _event.size);
            return;
        }
    if (_event.placement != AdHelper::GetPlacementName(AdHelper::ePuzzleMapPromo).CStr())
        return;
    // The bytes are the server's: only a whole archive of a sane size is kept,
    // and it replaces the old one only once written completely.
    if (_event.data == nullptr || _event.size < kArchiveMagicSize
        || std::memcmp(_event.data, kArchiveMagic, kArchiveMagicSize) != 0) {
        // Content under 4 bytes ends here as well: its size is tested before memcmp, which would
        // otherwise read past its end.
        LogError(("adverts: content of \"" + _event.placement + "\" is no archive; it is dropped").c_str());
        return;
    }
    // Exactly 16777216 bytes are still accepted.
    if (_event.size > kMaxPromoContentBytes) {
        LogError(("adverts: content of \"" + _event.placement + "\" has " + std::to_string(_event.size)
                  + " bytes, over the limit; it is dropped")
                     .c_str());
        return;
    }
    const std::string path = GetPromoArchivePath(Platform::GetPlatform());
    if (!FileUtils::ReplaceFile(path, _event.data, _event.size, false))
        LogError(("adverts: the cross-promotion archive could not be written to " + path).c_str());
}

} // namespace Kelvane::Engine::Adverts
