#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zcs::ads {

class OstrelWebViewController;

// The portable face of an ad page: an OstrelWebViewController and the delegate that turns its
// events into the listener's calls. The listener is not owned. Destroying the view first detaches
// the controller's delegate, then takes an inline page off the screen. Main thread only.
class WebView {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onWebViewPageLoaded(WebView* _view, bool _ok) = 0;
        virtual void onWebViewLinkClicked(WebView* _view, const std::string& _url) = 0;
        virtual void onZumelTrackEvent(WebView* _view, const std::string& _type, const std::string& _id) = 0;
        virtual void onVideoEnded(WebView* _view, const std::string& _videoId, float _percentCompleted) = 0;
        virtual void onVideoStarted(WebView* _view) = 0;
        virtual void onOpenAppStore(WebView* _view, const std::string& _storeId) = 0;
        virtual void onWebViewExpanded(WebView* _view) = 0;
        virtual void onWebViewCollapsed(WebView* _view) = 0;
        virtual void onWebViewHidden(WebView* _view) = 0;
    };

    explicit WebView(bool _isNewsFeed);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // A null listener is ignored.
    void setListener(Listener* _listener);
    void setRect(int32_t _x, int32_t _y, int32_t _w, int32_t _h);
    void setScale(float _scale);
    void setUIProperties(const std::string& _json);
    void setRichMediaStandard(const std::string& _standard);
    void load(const std::string& _url);
    // An empty base gives the page an address of its own (see OstrelWebViewController).
    void loadHTML(const std::string& _html, const std::string& _baseUrl = std::string());
    void present();
    void dismiss(bool _animated);

    OstrelWebViewController& controller();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs::ads
