/*
 * Wraps a page controller behind a portable class. Calls on the view are forwarded straight to the
 * controller; events come back through a delegate that adds the view as first argument and passes
 * them to the listener. The delegate and the controller live together in the private
 * implementation, so users of the header need neither type.
 */
#include "zcs/ads/WebView.h"

#include "zcs/ads/OstrelWebViewController.h"

namespace zcs::ads {

// Hands the controller's events to the listener, with the view first. Outside an anonymous
// namespace: the view's implementation holds one.
class AdsWebViewDelegate : public OstrelWebViewControllerDelegate {
public:
    explicit AdsWebViewDelegate(WebView* _iface) : _iface(_iface) {}
    void setListener(WebView::Listener* _listener) { m_listener = _listener; }

    void onWebViewPageLoaded(bool _ok) override { call(&WebView::Listener::onWebViewPageLoaded, _ok); }
    void onWebViewLinkClicked(const std::string& _url) override { call(&WebView::Listener::onWebViewLinkClicked, _url); }
    void onZumelTrackEvent(const std::string& _type, const std::string& _id) override
    {
        call(&WebView::Listener::onZumelTrackEvent, _type, _id);
    }
    void onVideoEnded(const std::string& _videoId, float _percent) override
    {
        call(&WebView::Listener::onVideoEnded, _videoId, _percent);
    }
    void onVideoStarted() override { call(&WebView::Listener::onVideoStarted); }
    void onOpenAppStore(const std::string& _storeId) override { call(&WebView::Listener::onOpenAppStore, _storeId); }
    void onWebViewExpanded() override { call(&WebView::Listener::onWebViewExpanded); }
    void onWebViewCollapsed() override { call(&WebView::Listener::onWebViewCollapsed); }
    void onWebViewHidden() override { call(&WebView::Listener::onWebViewHidden); }

private:
    // Takes a pointer to a listener method so that every event shares one null check. Events that
    // arrive before a listener is set are dropped.
    template <class Method, class... Args>
    void call(Method _method, const Args&... _args)
    {
        if (m_listener != nullptr)
            (m_listener->*_method)(_iface, _args...);
    }

    WebView* _iface;
    WebView::Listener* m_listener = nullptr;
};

// Member order matters: the delegate is built before the controller that receives its address, and
// is destroyed after it.
struct WebView::Impl {
    AdsWebViewDelegate delegate;
    OstrelWebViewController controller;
    Impl(WebView* _iface, bool _isNewsFeed) : delegate(_iface), controller(&delegate, _isNewsFeed) {}
};

WebView::WebView(bool _isNewsFeed) : m_impl(std::make_unique<Impl>(this, _isNewsFeed)) {}

WebView::~WebView()
{
    // Detaching first means that taking the page down cannot call back into the delegate and on to
    // a listener that may already be gone.
    m_impl->controller.setDelegate(nullptr);
    m_impl->controller.removeViewFromSuperview();
}

void WebView::setListener(Listener* _listener)
{
    // Since null is ignored, a listener cannot be unset through here, only replaced; it has to
    // stay alive as long as the view can report events.
    if (_listener != nullptr)
        m_impl->delegate.setListener(_listener);
}

void WebView::setRect(int32_t _x, int32_t _y, int32_t _w, int32_t _h) { m_impl->controller.setRect(_x, _y, _w, _h); }
void WebView::setScale(float _scale) { m_impl->controller.setScale(_scale); }
void WebView::setUIProperties(const std::string& _json) { m_impl->controller.setUIProperties(_json); }
void WebView::setRichMediaStandard(const std::string& _standard) { m_impl->controller.setRichMediaStandard(_standard); }
void WebView::load(const std::string& _url) { m_impl->controller.load(_url); }
void WebView::loadHTML(const std::string& _html, const std::string& _baseUrl)
{
    m_impl->controller.loadHTML(_html, _baseUrl);
}
void WebView::present() { m_impl->controller.present(); }
void WebView::dismiss(bool _animated) { m_impl->controller.dismissAnimated(_animated); }
// The reference is to a member of the implementation and is valid only while this view exists.
OstrelWebViewController& WebView::controller() { return m_impl->controller; }

} // namespace zcs::ads
