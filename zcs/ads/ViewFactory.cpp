/*
 * Chooses the view class for an ad by asking each kind in a fixed order: the host's renderer, rich
 * media, video, then a network SDK. createView and getViewType walk the same order, so a kind
 * added or moved in one must change in the other, or the reported type will not match the view
 * built. For rich media the frame is worked out first, since an ad without a usable size gets a
 * view only when it is an interstitial.
 */
#include "zcs/ads/ViewFactory.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/AdsSdkView.h"
#include "zcs/ads/Config.h"
#include "zcs/ads/RendererView.h"
#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/VideoView.h"
#include "zcs/ads/ViewUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace zcs::ads {

namespace {
const char* const kTag = "Ads/ViewFactory";

// Callers subtract in 64 bits and narrow here, so a frame edge near the end of the 32-bit range is
// clamped instead of overflowing.
int32_t clampToInt32(int64_t _value)
{
    return int32_t(std::clamp<int64_t>(_value, INT32_MIN, INT32_MAX));
}

bool rendererTakes(const Ad& _ad)
{
    return _ad.renderer && RendererView::canShow(_ad.params);
}
} // namespace

ViewFactory::Geometry ViewFactory::richMediaGeometry(const Ad& _ad, uint32_t _screenWidth, float _deviceScale)
{
    Geometry geometry{_ad.x, _ad.y, _ad.width, _ad.height, 1.0f};
    const int32_t adWidth = parseInt(_ad.field("width"));
    const int32_t adHeight = parseInt(_ad.field("height"));
    if (_ad.width != 0 && _ad.height != 0) {
        // The smaller ratio makes the whole ad fit: a 640x100 ad in a 320x100 frame gets min(0.5,
        // 1) = 0.5. An ad without a positive size keeps scale 1.
        if (adWidth >= 1 && adHeight >= 1)
            geometry.scale = std::min(float(_ad.width) / float(adWidth), float(_ad.height) / float(adHeight));
        return geometry;
    }
    geometry.width = roundToPixels(float(adWidth) * _deviceScale);
    geometry.height = roundToPixels(float(adHeight) * _deviceScale);
    // With no full frame, a 300-wide ad at device scale 2 is 600 wide: x = 400 centres it at 400 -
    // 300 = 100, and with x and y both 0 on a 1080-wide screen it starts at 480.
    if (_ad.x != 0 || _ad.y != 0) {
        geometry.x = clampToInt32(int64_t(_ad.x) - geometry.width / 2);
        geometry.y = clampToInt32(int64_t(_ad.y) - geometry.height / 2);
    } else {
        geometry.x = clampToInt32(int64_t(_screenWidth) - geometry.width);
        geometry.y = 0;
    }
    return geometry;
}

std::shared_ptr<View> ViewFactory::createView(core::AsyncServiceBase& _service, const std::string& _placement,
                                              ViewListener* _listener, const Ad& _ad,
                                              const std::shared_ptr<Config>& _config,
                                              const lang::Ptr<ContentCache>& _videoCache)
{
    if (rendererTakes(_ad))
        return std::make_shared<RendererView>(_service, _listener, _ad.renderer, _placement);
    if (RichMediaView::canShow(_ad.params)) {
        const Geometry geometry = richMediaGeometry(_ad, _config ? _config->screenWidth() : 0, deviceScale());
        const bool interstitial = _ad.field("adType") == "interstitial";
        // A rich-media ad that fails this test ends in the error below; the else-if chain does not
        // offer it to the video or SDK views.
        if (interstitial || (geometry.width != 0 && geometry.height != 0)) {
            const bool isNewsFeed = _placement.find("NewsFeed") != std::string::npos;
            return std::make_shared<RichMediaView>(_listener, isNewsFeed, geometry.x, geometry.y, geometry.width,
                                                   geometry.height, geometry.scale);
        }
    } else if (VideoView::canShow(_ad.params)) {
        return std::make_shared<VideoView>(_listener, _videoCache, _service);
    } else if (AdsSdkView::canShow(_ad.params)) {
        return std::make_shared<AdsSdkView>(_listener);
    }
    TARNEL_LOG(kTag, lang::log::Error, "Failed to create view for %s", _placement.c_str());
    return nullptr;
}

std::string ViewFactory::getViewType(const Ad& _ad)
{
    if (rendererTakes(_ad))
        return "native";
    if (RichMediaView::canShow(_ad.params))
        return "rich-media";
    if (VideoView::canShow(_ad.params))
        return _ad.field("contentType") == "vast" ? "vast" : "video";
    if (AdsSdkView::canShow(_ad.params))
        return "sdk";
    return "unknown";
}

} // namespace zcs::ads
