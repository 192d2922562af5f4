#pragma once
#include <functional>
#include <memory>
#include <string>

namespace pf {
class StoreDelegate;
}

namespace zcs::ads {

// One store page of an advertised application, opened for its store identifier through the
// device's store page (the desktop's opener here); onHidden runs once when the user is back: the
// page closed, or it could not open. Each view serves one page. Main thread only.
class OstrelAppStoreView {
public:
    explicit OstrelAppStoreView(std::function<void()> _onHidden);
    ~OstrelAppStoreView();
    OstrelAppStoreView(const OstrelAppStoreView&) = delete;
    OstrelAppStoreView& operator=(const OstrelAppStoreView&) = delete;

    // The identifier is read as a 32-bit number (0 for anything else) and put into the store's
    // page address, the setting KELVANE_STORE_PAGE (default below) followed by the number.
    void load(const std::string& _storeId);
    static std::string pageAddress(const std::string& _storeId);
    static constexpr const char* kDefaultStorePage = "https://itunes.apple.com/app/id";

    // The store page closed.
    void productViewControllerDidFinish();

private:
    class Listener;
    std::function<void()> _onHidden;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<pf::StoreDelegate> _viewController;
};

// The portable face of a store page.
class AppStoreView {
public:
    explicit AppStoreView(std::function<void()> _onHidden);
    virtual ~AppStoreView();
    void load(const std::string& _storeId);

private:
    std::unique_ptr<OstrelAppStoreView> m_view;
};

} // namespace zcs::ads
