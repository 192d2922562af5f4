#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/ads/View.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zcs {
class ContentCache;
namespace core {
class AsyncServiceBase;
}
} // namespace zcs

namespace zcs::ads {

// A banner the game draws itself: the view downloads the ad's content into a cache of its own
// (named after the placement, at most 5 MiB) and hands the bytes with their MIME type to the
// game's renderer; the renderer's yes makes the ad READY. The view never shows anything. The
// cache's download event arrives on the host thread through the default event processor.
class RendererView : public View {
public:
    // (placement name, MIME type, content) -> whether the game took the content to draw.
    using Renderer = std::function<bool(const std::string&, const std::string&, const std::vector<uint8_t>&)>;
    static constexpr uint64_t kCacheBytes = 5 * 1024 * 1024;

    RendererView(core::AsyncServiceBase& _service, ViewListener* _listener, Renderer _renderer, const std::string& _name);
    ~RendererView() override;

    // "type" "ad", "adType" "banner", "contentType" "image" or "rich-media".
    static bool canShow(const Fields& _fields);
    // From the cached file's extension: the text after its last ".", when that dot is one of the
    // last five characters, in lower case.
    static std::string mimeTypeOf(const std::string& _path);

    void load(const Fields& _fields) override;
    bool isShown() override { return false; }
    void reset() override { ready = false; }
    bool isLoading() override { return loading; }
    bool isReady() override { return ready; }

private:
    void onDownloaded(const std::string& _url, bool _ok);

    bool ready = false;
    bool loading = false;
    Renderer renderer;
    std::string name;
    std::string contentUrl;
    lang::Ptr<lang::event::Link> cacheListener;
    lang::Ptr<ContentCache> cache;
};

} // namespace zcs::ads
