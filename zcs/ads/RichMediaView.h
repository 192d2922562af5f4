#pragma once
#include "zcs/ads/View.h"
#include "zcs/ads/WebView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zcs::ads {

// An image, web page or HTML ad (plain or MRAID) shown in an ad web view: full screen for an
// interstitial, otherwise inline at the position given at construction. It counts displays and
// turns the page's events, its script bridge's included, into the listener's calls. Links leave
// the page only to http(s) addresses or the store page. Host (main) thread only.
class RichMediaView : public View, private WebView::Listener {
public:
    RichMediaView(ViewListener* _listener, bool _isNewsFeed, int32_t _x, int32_t _y, int32_t _width, int32_t _height,
                  float _scale);
    ~RichMediaView() override;

    // "type" "ad"; "adType" "banner", "expandable" or "interstitial"; "contentType" "rich-media",
    // "image" or "inline-rich-media".
    static bool canShow(const Fields& _fields);
    // Whether the page is a news feed (kept open on its own web view kind).
    bool isNewsFeedPage() const { return isNewsFeed; }
    // The page around an ad's content; with _fill it is centred in a page-sized table.
    static std::string wrapHtml(const std::string& _content, bool _fill);
    // Whether an MRAID ad's content loads the container by a script element's src.
    static bool loadsMraidScript(const std::string& _content);
    // The image ad's page: the image as a link to _link. Both go into attributes escaped; an
    // image source that is neither http(s) nor a cached ad file gives none.
    static std::optional<std::string> imagePage(const std::string& _link, const std::string& _image);

    void load(const Fields& _fields) override;
    bool show(const std::string& _placement) override;
    // An interstitial that is not an image closes itself: false.
    bool hide(const std::string& _placement) override;
    bool isShown() override { return shown; }
    void reset() override;
    bool isLoading() override { return loading; }
    bool isReady() override { return ready; }

    WebView* getWebView() const { return webView.get(); }

private:
    void onWebViewPageLoaded(WebView* _view, bool _ok) override;
    void onWebViewLinkClicked(WebView* _view, const std::string& _url) override;
    void onZumelTrackEvent(WebView* _view, const std::string& _type, const std::string& _id) override;
    void onVideoEnded(WebView* _view, const std::string& _videoId, float _percentCompleted) override;
    void onVideoStarted(WebView* _view) override;
    void onOpenAppStore(WebView* _view, const std::string& _storeId) override;
    void onWebViewExpanded(WebView* _view) override;
    void onWebViewCollapsed(WebView* _view) override;
    void onWebViewHidden(WebView* _view) override;
    void fail(const char* _reason);

    std::unique_ptr<WebView> webView;
    std::string content;
    std::string contentType;
    std::string storeId;
    bool ready = false;
    bool shown = false;
    bool loading = false;
    bool track = false;
    bool linkEmbeddable = false;
    bool interstitial = false;
    bool isNewsFeed;
    int32_t displayCount = 0;
    int32_t adDisplayTimes = 0;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    float scale;
};

} // namespace zcs::ads
