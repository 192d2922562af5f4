#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Platform {
class WebViewWindow;
}

namespace zcs::ads {

// What the ads present full screen over the game, in place of the platform's view controllers:
// an engine node laid over the presenting controller's layer (host-drawn parts, cards, video) and,
// for pages, a web view window shown over the game's while presented. Presenting and dismissing go
// through AdsUtils; a controller presents at most one other. Destroying a presented controller
// dismisses it. Main thread only.
class ViewController {
public:
    // _layer may be null for a page alone; the controller holds a reference to it.
    explicit ViewController(Kelvane::Engine::Node* _layer = nullptr);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Kelvane::Engine::Node* getLayer() const { return m_layer.Get(); }
    void setLayer(Kelvane::Engine::Node* _layer);
    // The page window shown while presented, not owned; null for none.
    void setPage(Kelvane::Platform::WebViewWindow* _page) { m_page = _page; }
    Kelvane::Platform::WebViewWindow* getPage() const { return m_page; }

    ViewController* getPresentedViewController() const { return m_presented; }
    ViewController* getPresentingViewController() const { return m_presenting; }
    bool isPresented() const { return m_presenting != nullptr; }

protected:
    // After the layer went up, and after it came down.
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}

private:
    friend class AdsUtils;

    Kelvane::Engine::SharedPtr<Kelvane::Engine::Node> m_layer;
    Kelvane::Platform::WebViewWindow* m_page = nullptr;
    ViewController* m_presented = nullptr;
    ViewController* m_presenting = nullptr;
};

} // namespace zcs::ads
