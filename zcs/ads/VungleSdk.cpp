/*
 * Connects any number of ad adapters to one process-wide network listener. An adapter's load
 * registers it with the global delegate, then either loads its zone at once or waits for the
 * start-up answer, which is passed to the registered adapters. Zone answers go to the same set and
 * each adapter picks out its own zone, while showing and closing reach only the adapter that
 * present made active. Registration is by raw pointer, so an adapter has to leave both the set and
 * the active slot before it goes away.
 */
#include "zcs/ads/VungleSdk.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/ads/ViewUtils.h"

#include <memory>
#include <vector>

namespace zcs::ads {

namespace {

using Kelvane::Platform::AdNetwork;

constexpr const char* kVungleTag = "Ads/Vungle";

AdNetwork& vungleNetwork()
{
    return AdNetwork::Named(VungleSdk::kNetwork);
}

struct Global {
    std::unique_ptr<GlobalVungleDelegate> delegate;
    bool initialised = false;
};

Global& vungleGlobal()
{
    static Global state;
    return state;
}

} // namespace

GlobalVungleDelegate* GlobalVungleDelegate::get()
{
    return vungleGlobal().delegate.get();
}

GlobalVungleDelegate& GlobalVungleDelegate::create()
{
    if (!vungleGlobal().delegate)
        vungleGlobal().delegate = std::make_unique<GlobalVungleDelegate>();
    return *vungleGlobal().delegate;
}

// The network was handed this listener by Configure, Load and Show, so it is told to forget the
// pointer before the object is freed.
void GlobalVungleDelegate::destroy()
{
    if (vungleGlobal().delegate)
        vungleNetwork().Forget(vungleGlobal().delegate.get());
    vungleGlobal().delegate.reset();
    vungleGlobal().initialised = false;
}

bool GlobalVungleDelegate::isInitialised()
{
    return vungleGlobal().initialised;
}

void GlobalVungleDelegate::setActiveDelegate(VungleSdk* _adapter)
{
    // The first adapter keeps the slot until it closes or clears itself, so a second present
    // cannot take over the events of a showing in progress.
    if (m_activeDelegate == nullptr)
        m_activeDelegate = _adapter;
}

void GlobalVungleDelegate::clearActiveDelegate(VungleSdk* _adapter)
{
    // The comparison keeps an adapter that is going away from clearing another one's showing.
    if (m_activeDelegate == _adapter)
        m_activeDelegate = nullptr;
}

void GlobalVungleDelegate::OnAdNetworkAnswer(const AdNetwork::Answer& _answer)
{
    switch (_answer.event) {
    case AdNetwork::Event::Shown:
        if (m_activeDelegate != nullptr)
            m_activeDelegate->onWillShow();
        return;
    case AdNetwork::Event::Hidden:
    case AdNetwork::Event::ShowError:
        if (VungleSdk* active = m_activeDelegate) {
            // The slot is emptied before the call because setActiveDelegate fills only an empty
            // one; an adapter presented in response to the close can then become active.
            m_activeDelegate = nullptr;
            active->onWillClose(_answer);
        }
        return;
    case AdNetwork::Event::Clicked:
    case AdNetwork::Event::Completed:
        // Both arrive with the close information.
        return;
    default:
        break;
    }
    // A Ready answer without a zone means the network itself has started; one with a zone is about
    // that zone's ad.
    const bool started = _answer.event == AdNetwork::Event::Ready && _answer.zone.empty();
    if (started)
        vungleGlobal().initialised = true;
    // Callbacks may add or remove adapters, which would upset iteration over the live set. The
    // copy keeps the loop valid, and the lookup skips an adapter removed, and perhaps destroyed,
    // by an earlier callback.
    const std::vector<VungleSdk*> snapshot(m_delegates.begin(), m_delegates.end());
    for (VungleSdk* adapter : snapshot) {
        if (m_delegates.count(adapter) == 0)
            continue;
        if (started)
            adapter->onInitialised();
        else
            adapter->onPlayabilityUpdate(_answer);
    }
}

std::unique_ptr<AdsSdkInterface> VungleSdk::createSdk(int32_t)
{
    return std::make_unique<VungleSdk>();
}

VungleSdk::~VungleSdk()
{
    if (GlobalVungleDelegate* delegate = GlobalVungleDelegate::get()) {
        delegate->removeDelegate(this);
        delegate->clearActiveDelegate(this);
    }
}

void VungleSdk::setDelegate(AdsSdkInterfaceDelegate* _delegate)
{
    AdapterBase::setDelegate(_delegate);
    // Without a delegate there is nobody to report to, so the adapter also stops receiving network
    // events. A later load registers it again.
    if (_delegate == nullptr)
        if (GlobalVungleDelegate* delegate = GlobalVungleDelegate::get()) {
            delegate->removeDelegate(this);
            delegate->clearActiveDelegate(this);
        }
}

void VungleSdk::load(const Parameters& _parameters)
{
    m_isAdVisible = false;
    const std::string appId = parameter(_parameters, "appId");
    const std::string zoneText = parameter(_parameters, "zoneId");
    m_sessionDepth = parseInt(parameter(_parameters, "sessionDepth"));
    if (appId.empty() || zoneText.empty()) {
        failLoad(kErrorInvalidConfig);
        return;
    }
    const std::vector<std::string> zones = splitZones(zoneText);
    if (zones.empty()) {
        TARNEL_LOG(kVungleTag, lang::log::Error, "Failed to parse zones");
        failLoad(kErrorParse);
        return;
    }
    m_zoneId = zones.front();
    // Registration comes before the start request, so the start-up answer finds this adapter in
    // the set.
    GlobalVungleDelegate& delegate = GlobalVungleDelegate::create();
    delegate.addDelegate(this);
    // Once the network has started, an ad already cached for the zone is reported ready without a
    // new request.
    if (GlobalVungleDelegate::isInitialised()) {
        if (vungleNetwork().IsCached(m_zoneId))
            reportReady(true);
        else
            loadZone();
        return;
    }
    // One start for every adapter that loads meanwhile; each loads its zone once it is done.
    if (!vungleNetwork().IsConfigured())
        vungleNetwork().Configure(appId, zones, delegate.asListener());
}

void VungleSdk::loadZone()
{
    // Set before the request so that onInitialised does not ask for the same zone twice; the
    // zone's next answer clears it unless the ad is visible.
    m_loading = true;
    vungleNetwork().Load(m_zoneId, GlobalVungleDelegate::get()->asListener());
}

void VungleSdk::onInitialised()
{
    if (!m_zoneId.empty() && !m_loading)
        loadZone();
}

void VungleSdk::onPlayabilityUpdate(const AdNetwork::Answer& _answer)
{
    // Every registered adapter sees each zone answer, so those for other zones are dropped.
    // Answers during a showing are dropped too, so they cannot change the state of the ad on
    // screen.
    if (_answer.zone != m_zoneId || m_isAdVisible)
        return;
    m_loading = false;
    if (_answer.event == AdNetwork::Event::Ready) {
        reportReady(true);
        return;
    }
    if (_answer.event == AdNetwork::Event::LoadError) {
        TARNEL_LOG(kVungleTag, lang::log::Error, "Failed to load placement, error: %s", _answer.message.c_str());
        failLoad(kErrorLoadingFailed);
        return;
    }
    // Any other event for this zone that gets this far counts as no ad available.
    failLoad(kErrorNoFill);
}

void VungleSdk::poke()
{
    // Settles a load from the cache alone: a missing ad reports the watchdog error first and then
    // not ready.
    const bool cached = vungleNetwork().IsCached(m_zoneId);
    if (!cached)
        reportError(kErrorWatchdog);
    reportReady(cached);
}

void VungleSdk::present()
{
    GlobalVungleDelegate* delegate = GlobalVungleDelegate::get();
    if (delegate == nullptr || !vungleNetwork().IsCached(m_zoneId)) {
        failLoad(kErrorShowFailed);
        return;
    }
    // The slot is taken before Show, so an answer delivered during that call already finds its
    // adapter.
    delegate->setActiveDelegate(this);
    if (!vungleNetwork().Show(m_zoneId, m_sessionDepth, delegate->asListener())) {
        reportError(kErrorShowFailed);
        TARNEL_LOG(kVungleTag, lang::log::Error, "Error when presenting ad: %s", "another ad is playing");
        // The slot is released before reportHidden, so a listener that reacts by presenting
        // another ad finds it free.
        delegate->clearActiveDelegate(this);
        m_isAdVisible = false;
        reportHidden(false);
        return;
    }
    m_isAdVisible = true;
    m_card.present();
}

void VungleSdk::onWillShow()
{
    m_isAdVisible = true;
    reportShown();
}

void VungleSdk::onWillClose(const AdNetwork::Answer& _answer)
{
    m_card.dismiss();
    // Separate Clicked and Completed events are ignored by the global delegate, so the click and
    // the completion are both read from the closing answer, the click being reported before the
    // hide.
    if (_answer.clicked)
        reportClick();
    m_isAdVisible = false;
    reportHidden(_answer.completed);
}

} // namespace zcs::ads
