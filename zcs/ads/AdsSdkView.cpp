/*
 * Drives one ad through a native ad network's adapter host: load() reads the adapter's name and
 * configuration, creates the host and starts a watchdog, and the host answers through the private
 * listener methods. Those answers move the view between READY, SHOWN, HIDDEN and FAILED and are
 * passed on to the ViewListener. The flags ready, visible, adShown and finished are shared by both
 * sides: show() needs a ready answer first, and a shown ad that has closed leaves the view
 * finished until show() or reset() clears it.
 */
#include "zcs/ads/AdsSdkView.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/ViewUtils.h"

#include <exception>

namespace zcs::ads {

namespace {

constexpr const char* kSdkViewTag = "Ads/AdsSdkView";
constexpr uint32_t kInterstitial = 0;
constexpr uint32_t kBanner = 1;
constexpr uint32_t kRewardedInterstitial = 2;

// The pointer leads into the map itself, so it holds only as long as the entry does; null means
// the field is absent, which differs from an empty value.
const std::string* adField(const View::Fields& _fields, const char* _name)
{
    auto found = _fields.find(_name);
    return found == _fields.end() ? nullptr : &found->second;
}

} // namespace

AdsSdkView::AdsSdkView(ViewListener* _listener) : View(_listener)
{
    accepts = &AdsSdkView::canShow;
    watchdog.setCallback([this] {
        // reset() destroys the host, so the callback checks for it before poking.
        if (sdk)
            sdk->poke();
    });
}

AdsSdkView::~AdsSdkView()
{
    reset();
}

bool AdsSdkView::canShow(const Fields& _fields)
{
    const std::string* type = adField(_fields, "type");
    const std::string* adType = adField(_fields, "adType");
    return type != nullptr && *type == "otherSDK" && adType != nullptr
           && (*adType == "interstitial" || *adType == "banner") && adField(_fields, "sdkConfig") != nullptr;
}

void AdsSdkView::load(const Fields& _fields)
{
    const std::string* rewardableField = adField(_fields, "rewardable");
    rewardable = rewardableField != nullptr && *rewardableField == "true";
    const std::string* adType = adField(_fields, "adType");
    if (adType == nullptr)
        return;
    // "rewardable" matters for interstitials alone: "interstitial" with "rewardable" "true" gives
    // 2, without it 0, and a banner is 1 either way.
    if (*adType == "interstitial")
        adKind = rewardable ? kRewardedInterstitial : kInterstitial;
    else if (*adType == "banner")
        adKind = kBanner;
    else
        return;
    // The host is made at the first load with the kind found then, and later loads use it again
    // until reset() lets it go.
    if (!sdk) {
        sdk = std::make_unique<AdsSdk>(static_cast<int32_t>(adKind));
        sdk->setListener(this);
    }
    const std::string* config = adField(_fields, "sdkConfig");
    if (config == nullptr)
        return;
    // Cleared before the new configuration is read, so show() refuses the earlier ad from here on.
    ready = false;
    if (!readSdkConfig(*config, _fields)) {
        setState(FAILED);
        return;
    }
    TARNEL_LOG(kSdkViewTag, lang::log::Debug, "Load sdk %s", sdkName.c_str());
    // The loading flag, the watchdog and the start time are set before the host is asked. Were it
    // to answer from inside load(), onAdReady() would then find them in place to stop and clear.
    loading = true;
    watchdog.start(kWatchdogSeconds);
    loadStartedAt = lang::uptimeMillis();
    sdk->load(sdkName, sdkConfig);
}

bool AdsSdkView::readSdkConfig(const std::string& _text, const Fields& _fields)
{
    try {
        const util::JSON list = util::JSON::parse(_text);
        list.checkType(util::JSON::Array);
        // An empty list names no adapter, so load() goes to FAILED without starting the watchdog.
        if (list.asArray().empty())
            return false;
        sdkName.clear();
        sdkConfig.clear();
        adId.clear();
        linkId.clear();
        // The first entry alone is used: [{"sdk":"a"},{"sdk":"b"}] loads "a".
        const util::JSON& first = list.asArray().front();
        first.checkType(util::JSON::Object);
        if (first.hasKey("sdk"))
            sdkName = first.getString("sdk");
        if (const util::JSON* inner = first.find("config")) {
            // The parsed list is const, so the additions go into a copy, which is then written
            // back to text for the adapter.
            util::JSON copy = *inner;
            if (const std::string* depth = adField(_fields, "sessionDepth"))
                copy["sessionDepth"] = util::JSON(depth->c_str());
            copy["zumelSdkVersion"] = util::JSON(kSdkVersion);
            sdkConfig = copy.toString();
        }
        if (first.hasKey("adId"))
            adId = first.getString("adId");
        if (first.hasKey("linkId"))
            linkId = first.getString("linkId");
        TARNEL_LOG(kSdkViewTag, lang::log::Debug, "Add %s", sdkName.c_str());
    } catch (const std::exception& _error) {
        TARNEL_LOG(kSdkViewTag, lang::log::Error, "Error parsing sdkConfig: %s", _error.what());
    }
    return true;
}

bool AdsSdkView::show(const std::string& _placement)
{
    placement = _placement;
    // The visible check keeps a second show() from presenting the same ad twice. The placement is
    // stored before it, so even a refused call changes the one used in later reports.
    if (!sdk || !ready || visible)
        return false;
    visible = true;
    finished = false;
    sdk->present();
    return true;
}

bool AdsSdkView::hide(const std::string& _placement)
{
    placement = _placement;
    if (!sdk || adKind != kBanner)
        return false;
    if (visible) {
        sdk->dismiss();
        visible = false;
    }
    // A banner that is not on screen still counts as hidden, so the answer is true.
    return true;
}

void AdsSdkView::reset()
{
    // Stopped before the host goes, so no poke is left pending for it.
    watchdog.stop();
    ready = false;
    finished = false;
    sdk.reset();
    loadStartedAt = 0;
    resultAt = 0;
}

void AdsSdkView::onAdReady(AdsSdk*, bool _ready)
{
    watchdog.stop();
    // A late answer, while the ad is on screen or after it has closed, would otherwise clear
    // visible and set the state to READY or FAILED.
    if (adShown || finished) {
        TARNEL_LOG(kSdkViewTag, lang::log::Debug, "onAdReady while ad is %s", adShown ? "visible" : "hidden");
        return;
    }
    ready = _ready;
    loading = false;
    visible = false;
    setState(_ready ? READY : FAILED);
}

void AdsSdkView::onAdShown(AdsSdk*)
{
    adShown = true;
    // Rewarded ads skip the impression here; their report is videoCompleted() in onAdHidden().
    if (!rewardable && !placement.empty() && listener != nullptr)
        listener->impressionShown(this, adId, placement);
    setState(SHOWN);
}

void AdsSdkView::onAdError(AdsSdk*, int32_t _code, const std::string& _message)
{
    resultAt = lang::uptimeMillis();
    if (listener != nullptr)
        listener->errorOccurred(this, _code, _message);
}

void AdsSdkView::onAdHidden(AdsSdk*, bool _completed)
{
    // The reward report knows two values, 100 for a completed view and 0 for one broken off, and
    // is sent only if the ad did appear.
    if (rewardable && adShown && !placement.empty() && listener != nullptr)
        listener->videoCompleted(this, _completed ? 100 : 0, adId, placement);
    // Kept because adShown is cleared before the state is chosen: a close without a showing means
    // the ad never came up, which is FAILED.
    const bool wasShown = adShown;
    visible = false;
    finished = adShown;
    ready = false;
    adShown = false;
    setState(wasShown ? HIDDEN : FAILED);
}

void AdsSdkView::onClick(AdsSdk*)
{
    if (!placement.empty() && listener != nullptr)
        listener->clicked(this, linkId, placement);
}

void AdsSdkView::onAdSizeChanged(AdsSdk*, int32_t _width, int32_t _height)
{
    if (!placement.empty() && listener != nullptr)
        listener->sizeChanged(this, _width, _height, placement);
}

} // namespace zcs::ads
