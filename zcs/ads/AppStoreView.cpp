/*
 * Opens a store page for an advertised application and tells the owner when the visit is over.
 * load builds the page address, hands it to a fresh store delegate and listens to it; a failed
 * connection and a dismissal both end in productViewControllerDidFinish, which runs the callback.
 * AppStoreView only forwards to the view it owns.
 */
#include "zcs/ads/AppStoreView.h"

#include "tarnel/modules/pf/StoreDelegate.h"

#include <cstdlib>

namespace zcs::ads {

// The store delegate's steps: a closed page and a page that never opened both end the visit.
class OstrelAppStoreView::Listener : public pf::StoreListener {
public:
    explicit Listener(OstrelAppStoreView& _view) : m_view(_view) {}
    void onStoreConnectionFailed() override { m_view.productViewControllerDidFinish(); }
    void onStorePresented() override {}
    void onStoreDismissed() override { m_view.productViewControllerDidFinish(); }

private:
    OstrelAppStoreView& m_view;
};

OstrelAppStoreView::OstrelAppStoreView(std::function<void()> _onHidden)
    : _onHidden(std::move(_onHidden)), m_listener(std::make_unique<Listener>(*this))
{
}

OstrelAppStoreView::~OstrelAppStoreView()
{
    // The delegate was given a raw pointer to the listener, so it is cleared before either is
    // destroyed.
    if (_viewController != nullptr)
        _viewController->setListener(nullptr);
}

std::string OstrelAppStoreView::pageAddress(const std::string& _storeId)
{
    char* end = nullptr;
    const long long number = std::strtoll(_storeId.c_str(), &end, 10);
    // strtoll clamps on overflow and stops at the first odd character, so "12x", "" and
    // "3000000000" all give 0, while "42" gives 42.
    const bool whole = !_storeId.empty() && end != nullptr && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX;
    const char* setting = std::getenv("KELVANE_STORE_PAGE");
    const std::string prefix = setting != nullptr && *setting != '\0' ? setting : kDefaultStorePage;
    return prefix + std::to_string(whole ? number : 0);
}

void OstrelAppStoreView::load(const std::string& _storeId)
{
    // A second load detaches the earlier page first, so that page can no longer end the visit.
    if (_viewController != nullptr)
        _viewController->setListener(nullptr);
    _viewController = std::make_unique<pf::StoreDelegate>();
    _viewController->setListener(m_listener.get());
    _viewController->presentStoreViewController({pageAddress(_storeId)});
}

void OstrelAppStoreView::productViewControllerDidFinish()
{
    // Detaching before the callback keeps a later event of the same page from running _onHidden
    // again.
    if (_viewController != nullptr)
        _viewController->setListener(nullptr);
    if (_onHidden)
        _onHidden();
}

AppStoreView::AppStoreView(std::function<void()> _onHidden)
    : m_view(std::make_unique<OstrelAppStoreView>(std::move(_onHidden)))
{
}

AppStoreView::~AppStoreView() = default;

void AppStoreView::load(const std::string& _storeId)
{
    m_view->load(_storeId);
}

} // namespace zcs::ads
