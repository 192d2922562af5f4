/*
 * Joins the ads adapter interface to the process-wide Unity Ads network. load registers the
 * adapter with the single static delegate, configures the network on the first use and starts a
 * poll timer if the placement is still undecided. The poll and the network's Ready event both
 * report through reportStateChanged, which drops repeats. present starts a showing, after which
 * m_presented and m_completed decide how later answers are passed on. The delegate and the timer
 * both hold plain pointers to the adapter, so its destructor has to leave both.
 */
#include "zcs/ads/UnityAdsSdk.h"

#include "zcs/ads/ViewUtils.h"

#include <memory>
#include <vector>

namespace zcs::ads {

namespace {

using Kelvane::Platform::AdNetwork;
using Kelvane::Platform::RunLoop;

constexpr const char* kMediationName = "Zumel";

AdNetwork& unityNetwork()
{
    return AdNetwork::Named(UnityAdsSdk::kNetwork);
}

std::unique_ptr<UnityAdsStaticDelegate>& staticDelegate()
{
    static std::unique_ptr<UnityAdsStaticDelegate> delegate;
    return delegate;
}

} // namespace

UnityAdsStaticDelegate* UnityAdsStaticDelegate::get()
{
    return staticDelegate().get();
}

UnityAdsStaticDelegate& UnityAdsStaticDelegate::create()
{
    if (!staticDelegate())
        staticDelegate() = std::make_unique<UnityAdsStaticDelegate>();
    return *staticDelegate();
}

void UnityAdsStaticDelegate::destroy()
{
    // The network drops the listener while the object still exists, since the call hands over its
    // address; only then is it freed.
    if (staticDelegate())
        unityNetwork().Forget(staticDelegate().get());
    staticDelegate().reset();
}

void UnityAdsStaticDelegate::OnAdNetworkAnswer(const AdNetwork::Answer& _answer)
{
    const std::vector<UnityAdsSdk*> snapshot(m_delegates.begin(), m_delegates.end());
    // An adapter's handler may remove or destroy another one still in the copy. The lookup
    // compares the pointer without following it, so such an adapter is skipped.
    for (UnityAdsSdk* adapter : snapshot)
        if (m_delegates.count(adapter) != 0)
            adapter->onNetworkAnswer(_answer);
}

std::unique_ptr<AdsSdkInterface> UnityAdsSdk::createSdk(int32_t)
{
    return std::make_unique<UnityAdsSdk>();
}

UnityAdsSdk::~UnityAdsSdk()
{
    // The timer's callback captures this, so it must be cancelled before the adapter goes.
    stopPolling();
    if (UnityAdsStaticDelegate* delegate = UnityAdsStaticDelegate::get())
        delegate->removeDelegate(this);
}

void UnityAdsSdk::setDelegate(AdsSdkInterfaceDelegate* _delegate)
{
    AdapterBase::setDelegate(_delegate);
    // Clearing the delegate also takes the adapter out of the event set; the next valid load puts
    // it back.
    if (_delegate == nullptr)
        if (UnityAdsStaticDelegate* delegate = UnityAdsStaticDelegate::get())
            delegate->removeDelegate(this);
}

void UnityAdsSdk::reportStateChanged(bool _ready)
{
    // m_stateSent lets the first report through even when it is false, which equals the starting
    // value of m_prevState.
    if (m_stateSent && m_prevState == _ready)
        return;
    m_stateSent = true;
    m_prevState = _ready;
    stopPolling();
    reportReady(_ready);
}

void UnityAdsSdk::stopPolling()
{
    if (m_checkStatusTimer != 0)
        RunLoop::Main().CancelTimer(m_checkStatusTimer);
    // Zero means no timer, both to isPolling and to the check in load.
    m_checkStatusTimer = 0;
}

void UnityAdsSdk::load(const Parameters& _parameters)
{
    const std::string appId = parameter(_parameters, "appId");
    m_zoneId = parameter(_parameters, "zoneId");
    if (appId.empty() || m_zoneId.empty()) {
        reportError(kErrorInvalidConfig);
        reportStateChanged(false);
        return;
    }
    m_sessionDepth = parseInt(parameter(_parameters, "sessionDepth"));
    m_completed = false;
    AdNetwork& unity = unityNetwork();
    // An existing delegate means that the network is already configured. Only the load that
    // creates it passes its appId on; later loads just join the set.
    if (UnityAdsStaticDelegate* delegate = UnityAdsStaticDelegate::get()) {
        delegate->addDelegate(this);
        if (unity.IsCached(m_zoneId))
            reportStateChanged(true);
    } else {
        UnityAdsStaticDelegate& created = UnityAdsStaticDelegate::create();
        // Registered before Configure, so that an answer arriving during that call already finds
        // this adapter in the set.
        created.addDelegate(this);
        AdNetwork::Record& record = unity.GetRecord();
        record.mediationName = kMediationName;
        if (const std::string version = parameter(_parameters, "zumelSdkVersion"); !version.empty())
            record.mediationVersion = version;
        unity.Configure(appId, {}, created.asListener());
    }
    // The network fills its placements by itself; the stand-in is asked for this one.
    const AdNetwork::ZoneState state = unity.GetZoneState(m_zoneId);
    // A placement that is already waiting or ready is not requested again. The delegate cannot be
    // null here, as both branches above leave one in place.
    if (state != AdNetwork::ZoneState::Waiting && state != AdNetwork::ZoneState::Ready)
        unity.Load(m_zoneId, UnityAdsStaticDelegate::get()->asListener());
    // The state is checked at once, so a settled placement needs no timer. The test for zero keeps
    // a repeated load from starting a second timer and losing the id of the first.
    if (!checkPlacementState() && m_checkStatusTimer == 0)
        m_checkStatusTimer = RunLoop::Main().AddTimer(kCheckStatusSeconds, true, [this] { onCheckStatusTimeout(); });
}

bool UnityAdsSdk::checkPlacementState()
{
    switch (unityNetwork().GetZoneState(m_zoneId)) {
    case AdNetwork::ZoneState::Ready:
        reportStateChanged(true);
        return true;
    case AdNetwork::ZoneState::Disabled:
        reportError(kErrorInvalidConfig);
        reportStateChanged(false);
        return true;
    case AdNetwork::ZoneState::NoFill:
        reportError(kErrorNoFill);
        reportStateChanged(false);
        return true;
    // Any other state counts as undecided, so polling goes on.
    default:
        return false;
    }
}

// Settles readiness at once from the network's cache instead of waiting for the poll. A placement
// that is not cached counts as failed here, even if it is still loading; the error goes out on
// every such call, the state only when it changes.
void UnityAdsSdk::poke()
{
    const bool ready = unityNetwork().IsCached(m_zoneId);
    if (!ready)
        reportError(kErrorWatchdog);
    reportStateChanged(ready);
}

void UnityAdsSdk::present()
{
    AdNetwork& unity = unityNetwork();
    UnityAdsStaticDelegate* delegate = UnityAdsStaticDelegate::get();
    // A refused showing still ends with a hidden report, marked as not completed, after its error.
    if (delegate == nullptr || !unity.IsCached(m_zoneId)) {
        m_presented = false;
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    }
    // The ordinal goes out once, with this showing.
    const int32_t ordinal = m_sessionDepth > 0 ? m_sessionDepth : 0;
    // Cleared before Show, so a refused showing uses it up too. A depth of 3 goes out as 3, and
    // the next present sends 0 unless load has set it again.
    m_sessionDepth = 0;
    if (!unity.Show(m_zoneId, ordinal, delegate->asListener())) {
        m_presented = false;
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    }
    m_presented = true;
    m_card.present();
}

void UnityAdsSdk::onNetworkAnswer(const AdNetwork::Answer& _answer)
{
    const bool mine = _answer.zone == m_zoneId;
    switch (_answer.event) {
    case AdNetwork::Event::Shown:
        if (mine && m_presented)
            reportShown();
        return;
    case AdNetwork::Event::Ready:
        // m_completed stays set from the end of a showing until the next load, so a placement that
        // refills by itself is not reported as ready in between.
        if (mine && !m_presented && !m_completed)
            reportStateChanged(true);
        return;
    case AdNetwork::Event::LoadError:
    case AdNetwork::Event::ShowError:
        // Errors reach every adapter.
        reportError(_answer.code, _answer.message.empty() ? AdNetwork::EventName(_answer.event) : _answer.message);
        // An error during a showing closes it as not completed; the flags and the card are settled
        // before the hidden report goes out.
        if (m_presented) {
            m_presented = false;
            m_completed = true;
            m_card.dismiss();
            reportHidden(false);
        } else {
            reportReady(false);
        }
        return;
    case AdNetwork::Event::Hidden:
        if (!mine)
            return;
        // Only the end of a showing carries the completed flag onward. With nothing presented, the
        // event just prompts a look at the cache, and only a lost ad is reported.
        if (m_presented) {
            m_presented = false;
            m_completed = true;
            m_card.dismiss();
            reportHidden(_answer.completed);
        } else if (!unityNetwork().IsCached(m_zoneId)) {
            reportStateChanged(false);
        }
        return;
    case AdNetwork::Event::Clicked:
        if (mine && m_presented)
            reportClick();
        return;
    default:
        // Placement state changes (no fill, disabled) are read by the polling.
        return;
    }
}

} // namespace zcs::ads
