/*
 * Fetches a banner's content and passes it to a callback that decides whether the ad counts as
 * ready. load() notes the address and starts the download; the cache's event brings the result to
 * onDownloaded(), which sets READY, sets FAILED, or stays silent when the callback declines.
 * contentUrl ties the two together, so the answer to an earlier load is ignored.
 */
#include "zcs/ads/RendererView.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/core/ContentCache.h"

#include <algorithm>
#include <cctype>

namespace zcs::ads {

namespace {

const char kRendererTag[] = "Ads/RendererView";

std::string fieldOf(const View::Fields& _fields, const char* _name)
{
    const auto found = _fields.find(_name);
    return found != _fields.end() ? found->second : std::string();
}

} // namespace

RendererView::RendererView(core::AsyncServiceBase& _service, ViewListener* _listener, Renderer _renderer,
                           const std::string& _name)
    : View(_listener), renderer(std::move(_renderer)), name(_name), cache(new ContentCache(_service, _name, kCacheBytes))
{
    accepts = &RendererView::canShow;
    if (const std::string agent = AdRequester::userAgentHeader(); !agent.empty())
        cache->setHeaders({agent});
    cacheListener = lang::event::EventProcessor::getDefault().doListen(
        cache->getEvent(), [this](const std::string& _url, bool _ok) { onDownloaded(_url, _ok); });
}

RendererView::~RendererView()
{
    // The link goes before the cache, so no download event can reach the view while the cache is
    // being torn down.
    cacheListener = nullptr;
    cache = nullptr;
}

bool RendererView::canShow(const Fields& _fields)
{
    const std::string contentType = fieldOf(_fields, "contentType");
    return fieldOf(_fields, "type") == "ad" && fieldOf(_fields, "adType") == "banner"
           && (contentType == "image" || contentType == "rich-media");
}

std::string RendererView::mimeTypeOf(const std::string& _path)
{
    const std::size_t dot = _path.rfind('.');
    std::string extension;
    // "pic.JPEG" has its dot five characters from the end and gives "image/jpg" after
    // lower-casing; "a.backup" has it seven away and counts as having no extension.
    if (dot != std::string::npos && _path.size() - dot <= 5)
        extension = _path.substr(dot + 1);
    // The unsigned parameter matters: tolower() is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char _c) { return static_cast<char>(std::tolower(_c)); });
    if (extension == "png")
        return "image/png";
    if (extension == "jpg" || extension == "jpeg")
        return "image/jpg";
    if (extension == "json")
        return "application/json";
    return "application/octet-stream";
}

void RendererView::load(const Fields& _fields)
{
    // Without content nothing starts and no state is reported.
    const auto content = _fields.find("content");
    if (content == _fields.end())
        return;
    loadStartedAt = lang::uptimeMillis();
    contentUrl = content->second;
    TARNEL_LOG(kRendererTag, lang::log::Debug, "load(%s)", contentUrl.c_str());
    // Set before the fetch, so an immediate answer is not overwritten by these lines.
    loading = true;
    ready = false;
    cache->fetchData(contentUrl);
}

void RendererView::onDownloaded(const std::string& _url, bool _ok)
{
    if (_url != contentUrl)
        return;
    const std::string mimeType = mimeTypeOf(cache->getFilePath(_url));
    const std::vector<uint8_t> bytes = cache->takeData(_url);
    loading = false;
    // An empty download counts as a failure even when the cache reports success.
    if (_ok && !bytes.empty()) {
        // A refused content leaves the view not ready, without a report.
        ready = renderer && renderer(name, mimeType, bytes);
        if (ready)
            setState(READY);
        return;
    }
    ready = false;
    setState(FAILED);
}

} // namespace zcs::ads
