#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "zcs/core/ContentCache.h"

#include <memory>
#include <string>

namespace zcs::core {
class AsyncServiceBase;
}

namespace zcs::ads {

struct Ad;
class Config;
class View;
class ViewListener;

// Picks the view kind that shows an ad and builds it, placing rich-media ads on the screen.
class ViewFactory {
public:
    // The geometry a rich-media ad gets from its record and its own size.
    struct Geometry {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        float scale = 1.0f;
    };

    // Null, logged, when no view takes the ad.
    static std::shared_ptr<View> createView(core::AsyncServiceBase& _service, const std::string& _placement,
                                            ViewListener* _listener, const Ad& _ad, const std::shared_ptr<Config>& _config,
                                            const lang::Ptr<ContentCache>& _videoCache);
    // "native", "rich-media", "vast", "video", "sdk" or "unknown".
    static std::string getViewType(const Ad& _ad);
    // The game's frame when it has one (scaled to fit the ad), else the ad's size at the device's
    // scale, centred on the frame's x, y or in the screen's top-right corner.
    static Geometry richMediaGeometry(const Ad& _ad, uint32_t _screenWidth, float _deviceScale);
};

} // namespace zcs::ads
