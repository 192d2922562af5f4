/*
 * Turns an ad's fields into a playable video and reports what happens to it through the listener.
 * A plain video goes from load straight to loadVideo, while a VAST document first passes through
 * Chain and onVastResult. From loadVideo on, videoReady and endCardReady must both hold before
 * checkReady announces READY, and the loading flag lets that happen once and shuts out late
 * answers. Network callbacks touch no member of the view: they post events carrying copies, and
 * the handlers compare the URL with videoUrl. show works only after both flags are set, and reset
 * ends the cycle.
 */
#include "zcs/ads/VideoView.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/ads/AdsSdk.h"
#include "zcs/ads/AdsSdkInterface.h"
#include "zcs/ads/OstrelVastParser.h"
#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/ContentCache.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace zcs::ads {

namespace {

const char kVideoTag[] = "Ads/VideoView";
constexpr int32_t kVideoWithOverlay = 2;

using Values = VideoView::Values;
using VastResult = lang::event::Event<void(const View::Fields&, const Values&, const std::string&, const std::string&)>;

// buildEndCard replaces only the first @imageUrl and the first @linkUrl, so each placeholder must
// stay in the page exactly once.
const char kEndCardTemplate[] =
    R"(<html> <head> <meta http-equiv="Content-Type" content="text/html; charset=utf-8"> <meta name="viewport" content="width=device-width,initial-scale=1,minimum-scale=1,maximum-scale=1,user-scalable=no,viewport-fit=cover"> <style>html{height:100%; width:100%; margin:0; padding:0; border:0;}body{height:100%; width:100%; margin:0; padding:0; border:0; background-color: #000; -webkit-user-select:none; -webkit-touch-callout:none; -khtml-user-select: none; -moz-user-select: none; -o-user-select: none; -webkit-tap-highlight-color: rgba(0,0,0,0); user-select: none;}#container{overflow: hidden; height: 100%; width: 100%; margin: auto; padding: 0; border: none; position: absolute; top: 0; right: 0; left: 0; bottom: 0; background-image: url("@imageUrl"); background-repeat: no-repeat; background-position: center; -webkit-background-size: contain; -moz-background-size: contain; -o-background-size: contain; background-size: contain;}#link{display: block; height: 100%; width: 100%;}</style> </head> <body> <div id="container"> <a id="link" target="_blank" href="@linkUrl"></a> </div></body></html>)";

// The media types taken and the cache file's extension for each.
const std::map<std::string, std::string>& videoMimeExtensions()
{
    // The lookup is exact, case included; a type that is not listed yields an empty extension,
    // which onVastResult treats as a failed load.
    static const std::map<std::string, std::string> extensions = {
        {"video/mp4", "mp4"}, {"video/m4v", "m4v"}, {"video/quicktime", "mov"}, {"video/3gpp", "3gp"}};
    return extensions;
}

bool equalsIgnoringCase(const std::string& _a, const std::string& _b)
{
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter _b. The casts matter too: tolower is undefined for a negative char.
    return _a.size() == _b.size() && std::equal(_a.begin(), _a.end(), _b.begin(), [](char _x, char _y) {
               return std::tolower(static_cast<unsigned char>(_x)) == std::tolower(static_cast<unsigned char>(_y));
           });
}

std::string adField(const View::Fields& _fields, const char* _name)
{
    // A missing field and an empty one look the same to the caller, so load and loadVideo use
    // count where the difference matters.
    const auto found = _fields.find(_name);
    return found != _fields.end() ? found->second : std::string();
}

std::string firstValue(const Values& _values, const char* _key)
{
    const auto found = _values.find(_key);
    return found != _values.end() ? found->second : std::string();
}

// Text that goes into the page's CSS url("...") or an attribute: no quote, bracket or backslash
// may end it early.
bool safeForPage(const std::string& _url)
{
    return _url.find_first_of("\"'<>\\") == std::string::npos;
}

// What a wrapper chain carries from one request to the next; answers arrive on the service's
// worker thread and leave only through the view's result event.
struct Chain {
    // The whole set of fields travels along because loadVideo needs it again after the last
    // answer.
    View::Fields ad;
    VastResult result;
    // Not owned; it must outlive the chain, since each answer may start another request on it.
    core::AsyncServiceBase* service;
    int32_t maxDepth;

    void post(const Values& _values, const std::string& _mediaUrl, const std::string& _clickThrough) const
    {
        lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, result, ad, _values, _mediaUrl, _clickThrough);
    }
    // Failure takes the same road as success: the empty media URL sends onVastResult into its
    // error branch. The values passed here become the view's, so trackEvent("Error") can find the
    // error URLs in them.
    void fail(const char* _reason, const Values& _values = {}) const
    {
        TARNEL_LOG(kVideoTag, lang::log::Error, "Failed to get video URI: %s", _reason);
        post(_values, "", "");
    }
};

// Throws when no media file was collected; both routes to it, processVast and the answer callback,
// run inside a try block whose handler calls fail.
void completeVastParsing(const Chain& _chain, const Values& _values)
{
    const std::string mediaUrl = firstValue(_values, "MediaFile");
    if (mediaUrl.empty())
        throw Exception("No Media File provided");
    ZCS_LOG(kVideoTag, "final video: %s", mediaUrl.c_str());
    _chain.post(_values, mediaUrl, firstValue(_values, "ClickThrough"));
}

// Declared ahead because this function and onWrapperAnswer call each other, with one HTTP request
// between each pair of calls.
void loadNextVast(std::shared_ptr<const Chain> _chain, const std::string& _uri, const Values& _collected, int32_t _depth);

// One wrapper document's answer: the chain goes on or ends.
void onWrapperAnswer(const std::shared_ptr<const Chain>& _chain, const std::string& _body, const Values& _collected,
                     int32_t _depth)
{
    const Values document = VideoPlayer::parseVast(_body);
    Values collected = _collected;
    const auto tag = document.find("VASTAdTagURI");
    std::string next;
    // Tags are compared with their macros removed, so u?t=${T} counts as u?t=. If the first
    // document names A and its answer names B, the collected tags are A and B; an answer naming A
    // again then matches and ends the chain. The check comes before this document's values are
    // merged, or its own tag would match itself.
    if (tag != document.end()) {
        next = VideoView::removeUnfilledMacros(tag->second);
        const auto [begin, end] = _collected.equal_range("VASTAdTagURI");
        for (auto earlier = begin; earlier != end; ++earlier)
            if (VideoView::removeUnfilledMacros(earlier->second) == next)
                throw Exception("Duplicate URIs found - possible loop detected");
    }
    // The multimap keeps equal keys side by side, so the tracking URLs of outer wrappers stay next
    // to those of the inner document.
    for (const auto& value : document)
        collected.insert(value);
    // A document without a tag URI is the last one, and everything collected on the way goes out
    // with it.
    if (tag == document.end())
        completeVastParsing(*_chain, collected);
    else
        loadNextVast(_chain, next, collected, _depth + 1);
}

void loadNextVast(std::shared_ptr<const Chain> _chain, const std::string& _uri, const Values& _collected, int32_t _depth)
{
    // _depth is the number of the wrapper about to be requested, starting at 1. With a maximum of
    // 5, requests 1 to 5 are made and the sixth is refused.
    if (_depth > _chain->maxDepth) {
        // Every level's error URLs still hear of it.
        _chain->fail("too many wrapper documents", _collected);
        return;
    }
    if (!isWebAddress(_uri)) {
        _chain->fail("the wrapper's tag URI is no http(s) address");
        return;
    }
    ZCS_LOG(kVideoTag, "redirecting to %s", _uri.c_str());
    Request request(_uri);
    const std::string agent = AdRequester::userAgentHeader();
    if (!agent.empty())
        request.addHeader(agent);
    // The callbacks hold the chain by shared pointer and never mention the view, so an answer can
    // arrive after the view has gone or moved on to another ad.
    _chain->service->httpGet(
        request,
        [_chain, _collected, _depth](const net::HttpResponse& _response) {
            // Parsing errors, a missing media file and a detected loop all surface here as
            // exceptions; they become a failed result instead of escaping into the service's
            // thread.
            try {
                onWrapperAnswer(_chain, _response.body, _collected, _depth);
            } catch (const std::exception& _error) {
                _chain->fail(_error.what());
            }
        },
        [_chain](const net::HttpError& _error) { _chain->fail(_error.message.c_str()); });
}

} // namespace

VideoView::VideoView(ViewListener* _listener, lang::Ptr<ContentCache> _contentCache, core::AsyncServiceBase& _service)
    : View(_listener), vastResult("VideoView.vastResult"), contentCache(std::move(_contentCache)), service(&_service)
{
    accepts = &VideoView::canShow;
    lang::event::EventProcessor& processor = lang::event::EventProcessor::getDefault();
    // All three handlers capture this, so the links are members and the destructor drops them
    // before anything the handlers use.
    cacheListener = processor.doListen(contentCache->getEvent(),
                                       [this](const std::string& _url, bool _ok) { onCacheDownloaded(_url, _ok); });
    resultListener = processor.doListen(vastResult, [this](const Fields& _ad, const Values& _values,
                                                           const std::string& _mediaUrl, const std::string& _click) {
        onVastResult(_ad, _values, _mediaUrl, _click);
    });
    sizeListener = processor.doListen(mediaSized, [this](const std::string& _url, const std::string& _extension,
                                                         bool _fits) { onMediaSized(_url, _extension, _fits); });
}

VideoView::~VideoView()
{
    // reset comes first because it releases the cache references and so still needs contentCache.
    reset();
    cacheListener = nullptr;
    resultListener = nullptr;
    sizeListener = nullptr;
    contentCache = nullptr;
    player.reset();
}

bool VideoView::canShow(const Fields& _fields)
{
    const std::string contentType = adField(_fields, "contentType");
    return adField(_fields, "type") == "ad" && adField(_fields, "adType") == "interstitial"
           && (contentType == "video" || contentType == "vast");
}

std::string VideoView::removeUnfilledMacros(const std::string& _uri)
{
    std::string uri = _uri;
    std::size_t at = 0;
    // After an erase the search resumes at the same position, because the following text has moved
    // there: a${X}${Y}b becomes a${Y}b and then ab. An unclosed macro must break out, as nothing
    // would be erased and the same spot would be found again.
    while ((at = uri.find("${", at)) != std::string::npos) {
        const std::size_t close = uri.find('}', at + 2);
        if (close == std::string::npos)
            break;
        ZCS_LOG(kVideoTag, "removing unfilled macro from VAST URL: %s", uri.substr(at, close - at + 1).c_str());
        uri.erase(at, close - at + 1);
    }
    return uri;
}

std::string VideoView::buildEndCard(Values& _values)
{
    const auto companions = _values.find("companions");
    if (companions == _values.end())
        return {};
    const util::JSON list = util::JSON::parse(companions->second);
    if (list.getType() != util::JSON::Array)
        return {};
    // The area starts at 1, so a companion whose width or height is missing, and therefore 0, is
    // never chosen.
    double bestWidth = -1.0;
    double bestArea = 1.0; // -1 x -1
    std::string resource;
    std::string clickThrough;
    std::string impression;
    std::string clickTracking;
    auto text = [](const util::JSON& _companion, const char* _name) {
        const std::string* value = _companion.findString(_name);
        return value != nullptr ? *value : std::string();
    };
    auto number = [](const util::JSON& _companion, const char* _name) {
        const util::JSON* value = _companion.find(_name, util::JSON::Number);
        return value != nullptr ? value->asNumber().d : 0.0;
    };
    for (const util::JSON& companion : list.asArray()) {
        const std::string* type = companion.findString("type");
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (type == nullptr || type->rfind("image/", 0) != 0)
            continue;
        const double width = number(companion, "width");
        const double height = number(companion, "height");
        // A companion must be at least as wide and at least as large in area as the best so far,
        // and on a tie the later one wins. After 320x50, a 300x250 image is passed over for its
        // width although its area is larger; 480x320 would replace it.
        if (width < bestWidth || width * height < bestArea)
            continue;
        bestWidth = width;
        bestArea = width * height;
        // All four texts are replaced together, even by empty ones, so addresses of two companions
        // never mix.
        resource = text(companion, "resource");
        clickThrough = text(companion, "clickThrough");
        impression = text(companion, "impression");
        clickTracking = text(companion, "clickTracking");
    }
    // There is no falling back to a smaller companion: if the chosen one lacks its image or its
    // link, there is no end card. Both refusals come before the values are touched, so a rejected
    // companion leaves no tracking URLs behind.
    if (resource.empty() || clickThrough.empty())
        return {};
    if (!isWebAddress(resource) || !isWebAddress(clickThrough) || !safeForPage(resource) || !safeForPage(clickThrough)) {
        ZCS_LOG(kVideoTag, "Exception: the companion's addresses are refused");
        return {};
    }
    std::string page = kEndCardTemplate;
    // 9 and 8 are the lengths of the two placeholders and must change with their names.
    page.replace(page.find("@imageUrl"), 9, resource);
    page.replace(page.find("@linkUrl"), 8, clickThrough);
    // Stored under event names, so trackEvent can look them up like any other; onEndCardClick asks
    // for the click one.
    if (!impression.empty())
        _values.emplace("companionImpression", impression);
    if (!clickTracking.empty())
        _values.emplace("companionClickTracking", clickTracking);
    return page;
}

void VideoView::load(const Fields& _fields)
{
    loadStartedAt = lang::uptimeMillis();
    // The player is made on the first load and kept for later ones, since reset does not drop it.
    if (!player) {
        player = std::make_unique<VideoPlayer>();
        player->setListener(this);
    }
    const auto content = _fields.find("content");
    if (!VideoPlayer::isSupported() || content == _fields.end())
        return;
    isVast = adField(_fields, "contentType") == "vast";
    linkEmbeddable = adField(_fields, "linkEmbeddable") == "true";
    displayCount = 0;
    // A missing field gives 0, which show takes as no limit on the number of displays.
    adDisplayTimes = _fields.count("adDisplayTimes") != 0 ? uint32_t(parseInt(adField(_fields, "adDisplayTimes"))) : 0;
    if (isVast) {
        processVast(_fields, content->second);
    } else {
        videoUrl = content->second;
        link = adField(_fields, "link");
        // A plain video is cached unless the field is present with a value other than "true".
        cacheable = _fields.count("cacheable") == 0 || adField(_fields, "cacheable") == "true";
        if (_fields.count("trackingLinks") != 0) {
            try {
                const util::JSON links = util::JSON::parse(adField(_fields, "trackingLinks"));
                links.checkType(util::JSON::Object);
                // The object maps an event name to an array of URLs: {"start": ["a", "b"]} gives
                // two entries under start. An error is only logged, entries added before it stay,
                // and the video still loads.
                for (const auto& [event, urls] : links.asObject())
                    for (const util::JSON& url : urls.asArray())
                        values.emplace(event, url.asString());
            } catch (const std::exception& _error) {
                TARNEL_LOG(kVideoTag, lang::log::Error, "Error parsing tracking links: %s", _error.what());
            }
        }
        loadVideo(_fields, "");
    }
    if (_fields.count("storeId") != 0)
        storeId = adField(_fields, "storeId");
}

void VideoView::processVast(const Fields& _ad, const std::string& _document)
{
    // The chain takes its own copy of the depth limit, so changing the limit later does not affect
    // a chain already under way.
    const auto chain = std::make_shared<const Chain>(Chain{_ad, vastResult, service, maxWrapperDepth});
    try {
        const Values parsed = VideoPlayer::parseVast(_document);
        const auto tag = parsed.find("VASTAdTagURI");
        if (tag == parsed.end())
            completeVastParsing(*chain, parsed);
        else
            loadNextVast(chain, tag->second, parsed, 1);
    } catch (const std::exception& _error) {
        chain->fail(_error.what());
    }
}

void VideoView::onVastResult(const Fields& _ad, const Values& _values, const std::string& _mediaUrl,
                             const std::string& _clickThrough)
{
    // Set before anything can fail, because trackEvent("Error") below reads its URLs from here.
    values = _values;
    videoUrl = _mediaUrl;
    link = _clickThrough;
    cacheable = true;
    // Without a delivery value the file is cached; with one, only "progressive" is, and anything
    // else is streamed.
    if (const auto delivery = values.find("delivery"); delivery != values.end())
        cacheable = delivery->second == "progressive";
    const auto known = videoMimeExtensions().find(firstValue(values, "type"));
    const std::string extension = known != videoMimeExtensions().end() ? known->second : std::string();
    if (!videoUrl.empty() && !isWebAddress(videoUrl))
        TARNEL_LOG(kVideoTag, lang::log::Error, "Refused media address %s: only http(s)", videoUrl.c_str());
    // Both an http(s) address and a known media type are needed; a failed chain arrives with an
    // empty address and so falls through to the error below.
    if (isWebAddress(videoUrl) && !extension.empty()) {
        // An end card that cannot be built costs only the end card; the video is loaded all the
        // same.
        try {
            endCard = buildEndCard(values);
        } catch (const std::exception& _error) {
            ZCS_LOG(kVideoTag, "Exception: %s", _error.what());
        }
        loadVideo(_ad, extension);
        return;
    }
    // The failure is announced directly because loading is set only in loadVideo, and checkReady
    // does nothing without it.
    trackEvent("Error");
    reportError(kErrorVastLoadFailed);
    setState(FAILED);
}

void VideoView::loadVideo(const Fields& _ad, const std::string& _extension)
{
    ZCS_LOG(kVideoTag, "Loading %s", videoUrl.c_str());
    std::string ui = adField(_ad, "uiProperties");
    const bool rewardable = adField(_ad, "rewardable") == "true";
    const int32_t percent = _ad.count("videoCompletePercentage") != 0 ? parseInt(adField(_ad, "videoCompletePercentage")) : -1;
    // The UI properties are rewritten only when one of these settings matters; otherwise the ad's
    // own text goes to the player untouched. A missing percentage is -1.
    if (rewardable || percent >= 0 || link.empty()) {
        try {
            util::JSON properties = ui.empty() ? util::JSON(util::JSON::Object) : util::JSON::parse(ui);
            properties.checkType(util::JSON::Object);
            properties["linkDisabled"] = util::JSON(link.empty());
            properties["rewardable"] = util::JSON(rewardable);
            properties["videoCompletePercentage"] = percent;
            // Assigned last, so if parsing or the type check throws, ui still holds the text as
            // received.
            ui = properties.toString();
        } catch (const std::exception& _error) {
            TARNEL_LOG(kVideoTag, lang::log::Error, "Error parsing uiProperties: %s", _error.what());
        }
    }
    player->setMode(kVideoWithOverlay, ui);
    // A landing page supplied by the ad takes precedence over the card built from a companion.
    if (_ad.count("landingPage") != 0)
        endCard = adField(_ad, "landingPage");
    // Without an end card there is nothing to wait for; with one, the flag waits for
    // onEndCardReady.
    endCardReady = endCard.empty();
    if (!endCard.empty()) {
        const std::string standard = adField(_ad, "richMediaStandard");
        if (standard == "mraid")
            endCard = RichMediaView::wrapHtml(endCard, false);
        player->loadEndCard(endCard, standard);
    }
    // Must be set before the steps below, because checkReady and the download handlers ignore
    // everything while it is false.
    loading = true;
    if (cacheable) {
        fetchVideo(_extension);
    } else {
        // A streamed video needs no download, so READY depends on the end card alone and may be
        // announced right here.
        videoReady = true;
        checkReady(false);
    }
}

void VideoView::onCacheDownloaded(const std::string& _url, bool _ok)
{
    // The cache is shared, so downloads of other ads are heard here too, as are late ones from an
    // earlier load.
    if (!loading || _url != videoUrl)
        return;
    if (!_ok)
        trackEvent("Error");
    videoReady = _ok;
    checkReady(!_ok);
}

// loading is cleared before the listener is told, so each load ends in one READY or one FAILED. If
// the video fails first, an end card that becomes ready later stops at the first test.
void VideoView::checkReady(bool _failed)
{
    if (!loading)
        return;
    if (_failed) {
        loading = false;
        reportError(kErrorLoadingFailed);
        setState(FAILED);
    } else if (videoReady && endCardReady) {
        loading = false;
        setState(READY);
    }
}

void VideoView::reportError(int32_t _code)
{
    // Stamped before the listener is called, since the callers change to FAILED only afterwards.
    resultAt = lang::uptimeMillis();
    if (listener != nullptr)
        listener->errorOccurred(this, _code, AdsSdk::errorName(_code));
}

bool VideoView::show(const std::string& _placement)
{
    placement = _placement;
    if (!player || !videoReady || !endCardReady || shown)
        return false;
    // With a limit of 2, counts 0 and 1 pass and the third attempt is refused.
    if (adDisplayTimes != 0 && displayCount >= adDisplayTimes)
        return false;
    const std::string path = cacheable ? contentCache->getFilePath(videoUrl) : videoUrl;
    if (path.empty()) {
        // The cached file has gone: READY comes again once it is back.
        videoReady = false;
        loading = true;
        fetchVideo("");
        return false;
    }
    // If either step fails, shown and displayCount stay as they were, so the attempt does not use
    // up a display.
    if (!player->load(path) || !player->present())
        return false;
    shown = true;
    setState(SHOWN);
    ++displayCount;
    return true;
}

bool VideoView::hide(const std::string& _placement)
{
    placement = _placement;
    // closingForLink is true only during the linkClicked call in onCustomControlClicked, so a hide
    // at any other moment is refused.
    if (!player || !shown || !closingForLink)
        return false;
    // Cleared before dismiss, so that if closing the player leads to onVideoEnded, HIDDEN is not
    // announced a second time.
    shown = false;
    player->dismiss();
    setState(HIDDEN);
    return true;
}

void VideoView::fetchVideo(const std::string& _extension)
{
    // A server that gives no length, or no answer to HEAD, leaves the download to the cache's own
    // failure handling.
    auto answer = [event = mediaSized, url = videoUrl, _extension](bool _fits) {
        lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, event, url, _extension, _fits);
    };
    // The callbacks keep copies of the URL and the size limit rather than the view; the copied URL
    // lets onMediaSized recognise an answer for a video no longer wanted.
    service->httpHead(
        Request(videoUrl),
        [answer, cap = maxMediaBytes](const net::HttpResponse& _response) {
            for (const std::string& line : _response.headers) {
                const std::size_t colon = line.find(':');
                // HTTP header names are case-insensitive, so content-length must match as well.
                if (colon == std::string::npos || !equalsIgnoringCase(line.substr(0, colon), "Content-Length"))
                    continue;
                // strtoull skips the blank after the colon and gives 0 for text that is no number,
                // which passes the limit. A length equal to the limit passes too: by default 50 <<
                // 20, or 52428800 bytes.
                const uint64_t length = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
                if (length > cap) {
                    TARNEL_LOG(kVideoTag, lang::log::Error, "The video has %llu bytes, more than %llu: not downloaded",
                               static_cast<unsigned long long>(length), static_cast<unsigned long long>(cap));
                    // The return after this keeps it to one answer per request; without it the
                    // file would also be reported as fitting.
                    answer(false);
                    return;
                }
            }
            answer(true);
        },
        [answer](const net::HttpError&) { answer(true); });
}

void VideoView::onMediaSized(const std::string& _url, const std::string& _extension, bool _fits)
{
    if (!loading || _url != videoUrl)
        return;
    if (!_fits) {
        // Tracked before checkReady, because the change to FAILED clears the placement that
        // trackEvent passes on.
        trackEvent("Error");
        videoReady = false;
        checkReady(true);
        return;
    }
    // The URL is recorded at every fetch, even a repeated one, so that reset releases exactly as
    // many references as were taken.
    contentCache->fetch(videoUrl, _extension);
    fetchedUrls.push_back(videoUrl);
}

void VideoView::reset()
{
    // Every fetch's reference goes, a failed load's too, or the cache would keep its file for good.
    if (contentCache)
        for (const std::string& url : fetchedUrls)
            contentCache->release(url);
    fetchedUrls.clear();
    // shown and displayCount are left alone: onVideoEnded still needs shown after calling this,
    // and the count must outlast the reset for the display limit to hold.
    videoReady = false;
    endCardReady = false;
    loading = false;
    values.clear();
    endCard.clear();
}

void VideoView::onVideoEnded(VideoPlayer*, bool _failed, float _percent)
{
    ZCS_LOG(kVideoTag, "onVideoEnded: failed=%s completed=%.2f%%", _failed ? "yes" : "no", double(_percent));
    // Adding 0.5 before floor rounds to the nearest whole percent: 49.5 gives 50, 49.4 gives 49.
    // This must precede the change to HIDDEN, which clears the placement.
    if (!placement.empty() && listener != nullptr)
        listener->videoCompleted(this, int32_t(std::floor(_percent + 0.5f)), "", placement);
    // The last permitted display gives the cached file back. With no limit adDisplayTimes is 0,
    // which the count has already passed after one display.
    if (displayCount == adDisplayTimes)
        reset();
    // After hide the flag is already false, so the state change is not repeated.
    if (shown) {
        shown = false;
        setState(HIDDEN);
    }
}

void VideoView::trackEvent(const std::string& _event)
{
    if (values.empty() || listener == nullptr)
        return;
    ZCS_LOG(kVideoTag, "VAST tracking event: %s", _event.c_str());
    // The document's own elements of that name (Impression, Error, ...), then its tracking entries.
    for (const std::string& key : {_event, OstrelVastParser::trackingKey(_event)}) {
        // Every entry under the key is reported, so a URL named by two wrapper levels is sent
        // twice. The loop holds iterators into values while calling the listener, so track3rdParty
        // must not lead to reset, which empties them.
        const auto [begin, end] = values.equal_range(key);
        for (auto url = begin; url != end; ++url) {
            if (url->second.empty())
                continue;
            if (!isWebAddress(url->second)) {
                ZCS_LOG(kVideoTag, "tracking address refused: %s", url->second.c_str());
                continue;
            }
            // Also before the first show: a load's own failure has no placement yet.
            listener->track3rdParty(this, url->second, placement);
        }
    }
}

void VideoView::onVideoTrackEvent(VideoPlayer*, const std::string& _event)
{
    trackEvent(_event);
}

void VideoView::onCustomControlClicked(VideoPlayer*, const std::string& _control, float _percent)
{
    ZCS_LOG(kVideoTag, "onCustomControlClicked: control=%s completed=%.2f%%", _control.c_str(), double(_percent));
    if (_control != "link")
        return;
    trackEvent("ClickTracking");
    if (!placement.empty() && listener != nullptr)
        listener->videoClicked(this, int32_t(std::floor(_percent + 0.5f)), "", placement);
    // Raised only around linkClicked, which gives the listener the chance to call hide from inside
    // it.
    closingForLink = true;
    if (!placement.empty() && listener != nullptr)
        listener->linkClicked(this, link, linkEmbeddable, placement);
    closingForLink = false;
}

void VideoView::onEndCardReady(VideoPlayer*, bool _ready)
{
    // An end card that fails while loading fails the whole ad, even with the video ready; after
    // loading only the flag changes.
    endCardReady = _ready;
    checkReady(!_ready);
}

void VideoView::onEndCardClick(VideoPlayer*, const std::string& _url)
{
    trackEvent("companionClickTracking");
    // With a store id known, a store link becomes a request to open that id, and this route needs
    // no placement; other links go out as ordinary clicks.
    if (!storeId.empty() && _url.find("itunes.apple.") != std::string::npos) {
        if (listener != nullptr)
            listener->openAppStoreRequested(storeId);
    } else if (!placement.empty() && listener != nullptr) {
        listener->linkClicked(this, _url, linkEmbeddable, placement);
    }
}

void VideoView::onEndCardTrackEvent(VideoPlayer*, const std::string& _type, const std::string& _id)
{
    if (placement.empty() || listener == nullptr)
        return;
    if (_type == "impression")
        listener->impressionShown(this, _id, placement);
    else if (_type == "click")
        listener->clicked(this, _id, placement);
}

} // namespace zcs::ads
