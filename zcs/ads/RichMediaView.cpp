/*
 * Shows an ad as a page in a web view and turns that page's callbacks into view states and
 * listener calls. load() builds or reuses the web view and gives it inline markup, a page wrapped
 * around an image, or an address; onWebViewPageLoaded() then makes the ad ready or failed. show()
 * needs that readiness and presents the page, while hide() merely starts the dismissal: HIDDEN is
 * reported from onWebViewHidden(). The placement passed to show() or hide() is kept, and events
 * are reported under that name.
 */
#include "zcs/ads/RichMediaView.h"

#include "tarnel/modules/lang/Analytics.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/ViewUtils.h"

#include <cctype>

#include <cctype>

namespace zcs::ads {

namespace {

const char kRichMediaTag[] = "Ads/RichMediaView";

std::string field(const View::Fields& _fields, const char* _name)
{
    const auto found = _fields.find(_name);
    return found != _fields.end() ? found->second : std::string();
}

// For a double-quoted attribute and for text alike.
std::string escapeHtml(const std::string& _text)
{
    std::string escaped;
    // Works in a single pass over the input, so the ampersands of entities just written are not
    // escaped again.
    for (const char c : _text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

RichMediaView::RichMediaView(ViewListener* _listener, bool _isNewsFeed, int32_t _x, int32_t _y, int32_t _width,
                             int32_t _height, float _scale)
    : View(_listener), isNewsFeed(_isNewsFeed), x(_x), y(_y), width(_width), height(_height), scale(_scale)
{
    accepts = &RichMediaView::canShow;
}

RichMediaView::~RichMediaView()
{
    // Inside a destructor this runs the class's own reset(), not an override in a derived class.
    reset();
}

bool RichMediaView::canShow(const Fields& _fields)
{
    const std::string adType = field(_fields, "adType");
    const std::string contentType = field(_fields, "contentType");
    return field(_fields, "type") == "ad" && (adType == "banner" || adType == "expandable" || adType == "interstitial")
           && (contentType == "rich-media" || contentType == "image" || contentType == "inline-rich-media");
}

// Wraps a fragment into a full page without margins. With _fill both html and body get the full
// size, because a percentage height on the inner table needs parents with a height of their own.
std::string RichMediaView::wrapHtml(const std::string& _content, bool _fill)
{
    const char* size = _fill ? "height:100%;width:100%;" : "";
    std::string page = "<html><head><meta name=\"viewport\" content=\"initial-scale=1, user-scalable=no\" />"
                       "<style type=\"text/css\">";
    page += std::string("html{") + size + "margin:0;padding:0;border:0;}body{" + size
            + "margin:0;padding:0;border:0;-webkit-user-select:none;-webkit-touch-callout:none;"
              "-webkit-tap-highlight-color: rgba(0,0,0,0);}</style></head><body>";
    if (_fill)
        page += "<table style='height:100%;width:100%;margin:0;padding:0;border:0'><tr>"
                "<td style='vertical-align:midle;text-align:center'>";
    page += _content;
    if (_fill)
        page += "</td></tr></table>";
    return page + "</body></html>";
}

// Tells whether the first "mraid.js" in the content is the source of a script tag. In <script
// src="mraid.js"> the tag opens at 0, "src" is at 8 and the name at 13, so it passes; the same
// name in a link's href does not.
bool RichMediaView::loadsMraidScript(const std::string& _content)
{
    const std::size_t script = _content.find("mraid.js");
    if (script == std::string::npos)
        return false;
    const std::size_t open = _content.rfind('<', script);
    if (open == std::string::npos || _content.compare(open + 1, 6, "script") != 0 || _content.size() < open + 8)
        return false;
    const std::size_t src = _content.find("src", open + 8);
    // The positions are unsigned, so the test for less than 4 must come before the subtraction,
    // which would otherwise wrap to a huge number.
    if (src == std::string::npos || script < 4 || src >= script - 4)
        return false;
    // A closing bracket before the name means that the name stands in the script's text, not in
    // its tag. A tag that is not closed at all still counts.
    const std::size_t close = _content.find('>', open);
    return close == std::string::npos || close > script;
}

std::optional<std::string> RichMediaView::imagePage(const std::string& _link, const std::string& _image)
{
    const std::optional<std::string> source = AdsUtils::stringToURL(_image);
    if (!source)
        return std::nullopt;
    // Both addresses end up inside quoted attributes, so they are escaped to keep a quote in them
    // from ending the attribute early.
    return "<a href=\"" + escapeHtml(_link) + "\" target=\"_blank\"><img src=\"" + escapeHtml(*source) + "\"/></a>";
}

void RichMediaView::fail(const char* _reason)
{
    TARNEL_LOG(kRichMediaTag, lang::log::Error, "Cannot load the ad: %s", _reason);
    // The flags are cleared before the event, so a listener that asks in return sees a view that
    // is neither ready nor loading.
    ready = false;
    loading = false;
    setState(FAILED);
}

void RichMediaView::load(const Fields& _fields)
{
    loadStartedAt = lang::uptimeMillis();
    contentType = field(_fields, "contentType");
    content = field(_fields, "content");
    // Nothing is reported in this case; the caller gets no READY or FAILED.
    if (contentType.empty() || content.empty())
        return;
    interstitial = field(_fields, "adType") == "interstitial";
    // The web view is kept from load to load, so the listener, position and scale are set just
    // once for it. An interstitial gets no rectangle.
    if (webView == nullptr) {
        webView = std::make_unique<WebView>(isNewsFeed);
        webView->setListener(this);
        if (!interstitial) {
            webView->setRect(x, y, width, height);
            if (scale != 1.0f)
                webView->setScale(scale);
        }
    }
    if (webView->controller().webView() == nullptr) {
        // Dropped so that the next load() tries to create it again instead of reusing one without
        // a native view.
        webView.reset();
        fail("no display for the web view");
        return;
    }
    if (const auto properties = _fields.find("uiProperties"); properties != _fields.end())
        webView->setUIProperties(properties->second);
    ready = false;
    loading = true;
    track = field(_fields, "track") == "true";
    linkEmbeddable = field(_fields, "linkEmbeddable") == "true";
    displayCount = 0;
    // Zero means no limit on the number of displays.
    adDisplayTimes = _fields.count("adDisplayTimes") != 0 ? parseInt(field(_fields, "adDisplayTimes")) : 0;
    std::string standard = field(_fields, "richMediaStandard");
    if (_fields.count("richMediaStandard") == 0)
        standard = "html";
    webView->setRichMediaStandard(standard);
    if (const auto store = _fields.find("storeId"); store != _fields.end())
        storeId = store->second;

    if (contentType == "inline-rich-media") {
        TARNEL_LOG(kRichMediaTag, lang::log::Debug, "Loading inline-rich-media");
        // Plain html is stretched to the full page for interstitials. For mraid that happens only
        // if the page does not load the mraid script itself, and other standards are not
        // stretched.
        const bool fill = standard == "html" ? interstitial : standard == "mraid" && !loadsMraidScript(content) && interstitial;
        content = wrapHtml(content, fill);
        webView->loadHTML(content);
        return;
    }
    TARNEL_LOG(kRichMediaTag, lang::log::Debug, "Loading url: %s", content.c_str());
    if (contentType == "image") {
        const std::optional<std::string> page = imagePage(field(_fields, "link"), content);
        if (!page) {
            fail("the image is neither a web address nor a cached ad file");
            return;
        }
        // A cached image loads only into a page of the cache's own origin.
        const std::optional<std::string> source = AdsUtils::stringToURL(content);
        const bool cached = startsWith(*source, "file://");
        webView->loadHTML(wrapHtml(*page, interstitial), cached ? source->substr(0, source->rfind('/') + 1) : "");
        return;
    }
    webView->load(content);
}

bool RichMediaView::show(const std::string& _placement)
{
    placement = _placement;
    // With a limit of 2, the third call is refused. So is a call while the ad is already on screen
    // or its page has not loaded.
    if (webView == nullptr || !ready || shown || (adDisplayTimes != 0 && displayCount >= adDisplayTimes))
        return false;
    // Set before present(), because onWebViewExpanded() ignores events from a view that is not
    // shown.
    shown = true;
    if (!interstitial && !placement.empty() && listener != nullptr)
        listener->sizeChanged(this, width, height, placement);
    webView->present();
    setState(SHOWN);
    ++displayCount;
    // Without "track" no impression is reported here; the page can still report its own through
    // onZumelTrackEvent().
    if (track && !placement.empty() && listener != nullptr)
        listener->impressionShown(this, std::string(), placement);
    return true;
}

bool RichMediaView::hide(const std::string& _placement)
{
    placement = _placement;
    // An interstitial other than a plain image refuses to be hidden from outside;
    // Ads::Impl::canShow() then turns the newcomer away.
    if (interstitial && contentType != "image")
        return false;
    if (webView != nullptr && shown)
        webView->dismiss(true);
    return true;
}

// Returns the view to an unloaded state without reporting anything; load() can be called again
// afterwards.
void RichMediaView::reset()
{
    content.clear();
    contentType.clear();
    webView.reset();
    ready = false;
    loading = false;
    displayCount = 0;
}

void RichMediaView::onWebViewPageLoaded(WebView*, bool _ok)
{
    // Page loads that do not answer a load(), such as later navigation inside the ad, must not
    // change the state.
    if (!loading)
        return;
    TARNEL_LOG(kRichMediaTag, lang::log::Debug, "%s", _ok ? "Loaded" : "Failed to load");
    ready = _ok;
    loading = false;
    if (!_ok)
        setState(FAILED);
    else if (!shown)
        setState(READY);
}

// The click is reported before the link is judged, so a link that is refused below still counts as
// a click.
void RichMediaView::onWebViewLinkClicked(WebView*, const std::string& _url)
{
    if (_url.empty())
        return;
    if (track && !placement.empty() && listener != nullptr)
        listener->clicked(this, std::string(), placement);
    // With a store id known, a store link opens through the listener and the ad stays in place.
    if (!storeId.empty() && _url.find("itunes.apple.") != std::string::npos) {
        if (listener != nullptr)
            listener->openAppStoreRequested(storeId);
        return;
    }
    if (!isWebAddress(_url)) {
        TARNEL_LOG(kRichMediaTag, lang::log::Warning, "Refused to leave the ad for a link that is not http(s)");
        return;
    }
    // The dismissal reports HIDDEN at once, which clears the placement the link belongs to.
    const std::string linkPlacement = placement;
    // A full-screen ad has to make way for the link's target; a banner can stay.
    if (interstitial)
        webView->dismiss(false);
    if (!linkPlacement.empty() && listener != nullptr)
        listener->linkClicked(this, _url, linkEmbeddable, linkPlacement);
}

void RichMediaView::onZumelTrackEvent(WebView*, const std::string& _type, const std::string& _id)
{
    if (_type == "impression" && !placement.empty() && listener != nullptr)
        listener->impressionShown(this, _id, placement);
    else if (_type == "click" && !placement.empty() && listener != nullptr)
        listener->clicked(this, _id, placement);
    else if (_type == "custom")
        lang::analytics::logEvent(_id, {{"placement", placement}});
}

void RichMediaView::onVideoEnded(WebView*, const std::string& _videoId, float _percentCompleted)
{
    // The percentage is cut, not rounded: 95.9 is passed on as 95, which misses a threshold of 96.
    if (!placement.empty() && listener != nullptr)
        listener->videoCompleted(this, static_cast<int32_t>(_percentCompleted), _videoId, placement);
    // Ends the EXPANDED state that onVideoStarted() entered.
    setState(SHOWN);
}

void RichMediaView::onVideoStarted(WebView*)
{
    // A playing video counts as expanded, which in Ads::Impl stops the timer that would hide the
    // ad.
    setState(EXPANDED);
}

void RichMediaView::onOpenAppStore(WebView*, const std::string& _storeId)
{
    if (listener != nullptr)
        listener->openAppStoreRequested(_storeId);
}

void RichMediaView::onWebViewExpanded(WebView*)
{
    if (shown)
        setState(EXPANDED);
}

// Collapsing closes the ad altogether, except for interstitials that hide() refuses.
void RichMediaView::onWebViewCollapsed(WebView*)
{
    hide(placement);
}

void RichMediaView::onWebViewHidden(WebView*)
{
    // The page may go with the reset; it is inside its own callback, so it goes afterwards.
    if (adDisplayTimes > 0 && displayCount == adDisplayTimes) {
        // The task takes over ownership, so the page is destroyed when the task is released, and
        // reset() finds an empty pointer.
        Kelvane::Platform::RunLoop::Main().Post([page = std::shared_ptr<WebView>(std::move(webView))] {});
        reset();
    }
    // Cleared before HIDDEN is reported, so the listener can already show the ad again from that
    // event.
    shown = false;
    // Mirrors the size announced in show(): zero by zero gives the banner's space back.
    if (!interstitial && !placement.empty() && listener != nullptr)
        listener->sizeChanged(this, 0, 0, placement);
    setState(HIDDEN);
}

} // namespace zcs::ads
