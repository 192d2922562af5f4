/*
 * Turns the ad network's events into the reports an adapter's delegate expects. load picks the
 * placement and asks the network for an ad, present shows it, and the answers come back through
 * OnAdNetworkAnswer with this object as listener; the subclasses decide whether a close counts as
 * finished. The test mode and child setting are written to the network's record, not to the
 * adapter, so they are not private to one ad.
 */
#include "zcs/ads/FBAudienceNetworkSdk.h"

#include "tarnel/modules/lang/Log.h"

namespace zcs::ads {

namespace {

using Kelvane::Platform::AdNetwork;

AdNetwork& audienceNetwork()
{
    return AdNetwork::Named(FBAudienceNetworkSdk::kNetwork);
}

} // namespace

std::unique_ptr<AdsSdkInterface> FBAudienceNetworkSdk::createSdk(int32_t _adKind)
{
    switch (_adKind) {
    case 0:
        return std::make_unique<FBAudienceNetworkSdkInterstitial>();
    case 2:
        return std::make_unique<FBAudienceNetworkSdkRewardVideo>();
    default:
        return nullptr;
    }
}

FBAudienceNetworkSdk::~FBAudienceNetworkSdk()
{
    // Load and Show handed the network a raw pointer to this object, so it has to be dropped
    // before the object goes.
    audienceNetwork().Forget(this);
}

void FBAudienceNetworkSdk::setDelegate(AdsSdkInterfaceDelegate* _delegate)
{
    AdapterBase::setDelegate(_delegate);
    if (_delegate == nullptr)
        audienceNetwork().Forget(this);
}

void FBAudienceNetworkSdk::load(const Parameters& _parameters)
{
    const std::string appId = parameter(_parameters, "appId");
    const std::string zoneId = parameter(_parameters, "zoneId");
    // Zone "testing" with app "A1" loads placement "A1" in test mode; zone "Z9" with app "testing"
    // loads "Z9", also in test mode.
    const bool zoneIsMarker = zoneId.empty() || zoneId == "testing";
    m_placementId = zoneIsMarker ? appId : zoneId;
    const std::string marker = zoneIsMarker ? zoneId : appId;
    const char* tag = m_rewarded ? "Ads/FBAudienceNetworkSdkRewardVideo" : "Ads/FBAudienceNetworkSdkInterstitial";
    if (m_placementId.empty()) {
        TARNEL_LOG(tag, lang::log::Error, "Invalid zoneId");
        failLoad(kErrorInvalidConfig);
        return;
    }
    AdNetwork::Record& record = audienceNetwork().GetRecord();
    // Only switched on here: a later load without a marker leaves the test mode as it was.
    if (marker == "testing" || marker == kTestIdentifier)
        record.testMode = true;
    prepare(_parameters);
    const std::string markup = parameter(_parameters, "markup");
    record.loadedFrom = markup.empty() ? "" : "markup";
    audienceNetwork().Load(m_placementId, this);
}

bool FBAudienceNetworkSdk::isAdValid() const
{
    return audienceNetwork().IsCached(m_placementId);
}

void FBAudienceNetworkSdk::poke()
{
    const bool valid = isAdValid();
    if (!valid)
        reportError(kErrorWatchdog);
    reportReady(valid);
}

void FBAudienceNetworkSdk::present()
{
    if (!isAdValid()) {
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    }
    reportShown();
    // Shown is already reported, so a refusal is followed by an error and an unfinished close to
    // complete the sequence.
    if (!audienceNetwork().Show(m_placementId, 0, this)) {
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    }
    m_card.present();
}

void FBAudienceNetworkSdk::OnAdNetworkAnswer(const AdNetwork::Answer& _answer)
{
    switch (_answer.event) {
    case AdNetwork::Event::Ready:
        reportReady(true);
        return;
    case AdNetwork::Event::NoFill:
    case AdNetwork::Event::Disabled:
    case AdNetwork::Event::LoadError:
        reportError(_answer.code, _answer.message.empty() ? AdNetwork::EventName(_answer.event) : _answer.message);
        reportReady(false);
        return;
    case AdNetwork::Event::Clicked:
        reportClick();
        return;
    // Only remembered: the rewarded video reads it at Hidden, so a close without an earlier
    // Completed counts as unfinished.
    case AdNetwork::Event::Completed:
        m_videoFinished = true;
        return;
    case AdNetwork::Event::Hidden:
        m_card.dismiss();
        onClosed();
        return;
    case AdNetwork::Event::ShowError:
        // An ad that failed on screen never ran to its end, whatever it reported before.
        m_card.dismiss();
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    default:
        // Shown was reported before showing; the will-close and impression events mean nothing here.
        return;
    }
}

void FBAudienceNetworkSdkRewardVideo::prepare(const Parameters& _parameters)
{
    audienceNetwork().GetRecord().childDirected = parameter(_parameters, "coppaEnabled") == "true";
    // Cleared for each load, otherwise a video closed early could inherit the completion of the
    // one before.
    m_videoFinished = false;
}

} // namespace zcs::ads
