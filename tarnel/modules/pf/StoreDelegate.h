#pragma once
#include <memory>
#include <string>

namespace pf {

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void onStoreConnectionFailed() = 0;
    virtual void onStorePresented() = 0;
    virtual void onStoreDismissed() = 0;
};

// The store's product page: the product's address on the store's web site.
struct StoreProductPage {
    std::string url;
};

// Presents a product page and reports each step. The page opens in the desktop's browser through
// the opener; the opener's end (the browser has the page) stands for the page being closed. The
// listener is forgotten after a dismissal or a connection failure.
class StoreDelegate {
public:
    StoreDelegate();
    ~StoreDelegate();

    // A page that cannot be opened (refused address, no opener) is a connection failure.
    void presentStoreViewController(const StoreProductPage& _page);
    void productViewControllerDidFinish();
    void failedToConnectToStore();

    StoreListener* listener() const { return m_state->listener; }
    void setListener(StoreListener* _listener) { m_state->listener = _listener; }

private:
    // Shared with the opener's pending exit call, which outlives a delegate that goes first.
    struct State {
        StoreListener* listener = nullptr;
        void finish();
    };
    std::shared_ptr<State> m_state;
};

} // namespace pf
