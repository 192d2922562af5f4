/*
 * Takes one interstitial through load, show and hide on the network named by kNetwork, and turns
 * the network's answers into the reports of AdapterBase. A load made before the network is
 * configured starts the configuration and requests its ad when that completes; once colonyZones()
 * holds a list, a load requests directly. m_ad and m_presented decide which answers count and
 * whether an end is reported as hidden or as not ready.
 */
#include "zcs/ads/AdColonySdk.h"

#include "tarnel/modules/lang/Log.h"

#include <algorithm>

namespace zcs::ads {

namespace {

using Kelvane::Platform::AdNetwork;

constexpr const char* kColonyTag = "Ads/AdColony";

// Shared by all adapters in the process. The optional keeps "not configured yet" apart from a
// configuration that gave an empty list.
std::optional<std::vector<std::string>>& colonyZones()
{
    static std::optional<std::vector<std::string>> configured;
    return configured;
}

AdNetwork& colonyNetwork()
{
    return AdNetwork::Named(AdColonySdk::kNetwork);
}

} // namespace

std::unique_ptr<AdsSdkInterface> AdColonySdk::createSdk(int32_t)
{
    return std::make_unique<AdColonySdk>();
}

const std::optional<std::vector<std::string>>& AdColonySdk::configuredZones()
{
    return colonyZones();
}

void AdColonySdk::forgetConfiguredZones()
{
    colonyZones().reset();
}

AdColonySdk::~AdColonySdk()
{
    // Configure, Load and Show were given this object as their listener, so it has to be withdrawn
    // before the object goes.
    colonyNetwork().Forget(this);
}

void AdColonySdk::load(const Parameters& _parameters)
{
    m_zoneId.clear();
    const std::string appId = parameter(_parameters, "appId");
    const std::string zoneText = parameter(_parameters, "zoneId");
    if (appId.empty() || zoneText.empty()) {
        TARNEL_LOG(kColonyTag, lang::log::Error, "appId/zoneId absent or empty");
        failLoad(kErrorInvalidConfig);
        return;
    }
    const std::vector<std::string> parsed = splitZones(zoneText);
    if (parsed.empty()) {
        TARNEL_LOG(kColonyTag, lang::log::Error, "Failed to parse zones");
        failLoad(kErrorParse);
        return;
    }
    m_zoneId = parsed.front();
    if (colonyZones()) {
        requestInterstitialForZoneId();
        return;
    }
    // Set before the call, so that a configuration answer is recognised even if it arrives while
    // Configure is still running.
    m_configuring = true;
    colonyNetwork().Configure(appId, parsed, this);
}

// Needs a value in colonyZones(), which it reads without a check. With A and B configured, a later
// adapter that wants C fails here without a request to the network.
void AdColonySdk::requestInterstitialForZoneId()
{
    const std::vector<std::string>& known = *colonyZones();
    if (std::find(known.begin(), known.end(), m_zoneId) != known.end())
        requestInterstitial();
    else
        failLoad(kErrorInvalidConfig);
}

void AdColonySdk::requestInterstitial()
{
    colonyNetwork().Load(m_zoneId, this);
}

void AdColonySdk::poke()
{
    // Without an ad the watchdog error goes out first, then the report of not ready.
    if (!m_ad)
        reportError(kErrorWatchdog);
    reportReady(m_ad);
}

void AdColonySdk::present()
{
    if (!m_ad || !colonyNetwork().Show(m_zoneId, 0, this)) {
        m_presented = false;
        reportError(kErrorShowFailed);
        reportHidden(false);
        return;
    }
    m_presented = true;
    m_card.present();
}

void AdColonySdk::dismiss()
{
    // CloseCard names no zone, so the flag keeps this adapter from closing a card it did not
    // present. The flag itself is cleared later, by the Hidden or ShowError answer.
    if (m_presented)
        AdNetwork::CloseCard();
}

void AdColonySdk::requestFailed(const AdNetwork::Answer& _answer)
{
    const std::string description = _answer.message.empty() ? AdNetwork::EventName(_answer.event) : _answer.message;
    TARNEL_LOG("ads/AdColony", lang::log::Error, "Request failed with error: %s and suggestion: %s",
               description.c_str(), "try again later");
    // No fill has an error code of its own; the other failures pass on the network's code and
    // text. Each ends in a report of not ready.
    if (_answer.event == AdNetwork::Event::NoFill)
        reportError(kErrorNoFill);
    else
        reportError(_answer.code, description);
    reportReady(false);
}

void AdColonySdk::OnAdNetworkAnswer(const AdNetwork::Answer& _answer)
{
    switch (_answer.event) {
    case AdNetwork::Event::Ready:
        if (_answer.zone.empty()) {
            // The configuration completed.
            if (m_configuring) {
                // Only an adapter that started a configuration gets here. The list kept is the
                // network's own record, not the one asked for, so the wanted zone is still looked
                // up in it.
                m_configuring = false;
                colonyZones() = colonyNetwork().GetRecord().zones;
                requestInterstitialForZoneId();
            }
            return;
        }
        m_ad = true;
        reportReady(true);
        return;
    case AdNetwork::Event::NoFill:
    case AdNetwork::Event::Disabled:
    case AdNetwork::Event::LoadError:
        requestFailed(_answer);
        return;
    case AdNetwork::Event::Expired:
        // An ad already on screen runs on to its Hidden answer, so expiry matters only while a
        // loaded ad waits.
        if (!m_ad || m_presented)
            return;
        m_ad = false;
        reportError(kErrorExpired);
        reportReady(false);
        return;
    case AdNetwork::Event::Shown:
        if (m_presented)
            reportShown();
        return;
    case AdNetwork::Event::Clicked:
        reportClick();
        return;
    case AdNetwork::Event::Hidden:
    case AdNetwork::Event::ShowError:
        m_ad = false;
        m_card.dismiss();
        // An ad that was presented ends as hidden, with true for Hidden and false for ShowError;
        // one that was not is reported as not ready. The flag is cleared before the report, so a
        // dismiss called from within it closes nothing.
        if (m_presented) {
            m_presented = false;
            reportHidden(_answer.event == AdNetwork::Event::Hidden);
        } else {
            reportReady(false);
        }
        return;
    default:
        return;
    }
}

} // namespace zcs::ads
