#pragma once
#include "crosslane/Support/ZendeskSupportService.h"

#include <map>
#include <memory>
#include <string>

namespace pf {
class QWWebViewController;
}

namespace Kelvane::HelpDesk {
class HelpDesk;
}

namespace Kelvane::Crosslane_Legacy {

// The help desk over our help-desk component (platform/helpdesk): the device's
// requests on the help-desk server, and its pages shown in the device's web view,
// made when first shown. The pages post their actions ("create" with the text,
// "read" with a request id, "close") back here. Without a display nothing is shown
// (logged); the checks and the requests still work.
class ZendeskSupportServiceIOS : public ZendeskSupportService {
    KELVANE_SERVICE(ZendeskSupportServiceIOS, ZendeskSupportService)

public:
    static constexpr const char* kTicketSubject = "Tumbo Support Ticket";

    // The application id, the account address (the server) and the client id; the
    // device keeps its requests in _dataFolder (ending with "/").
    ZendeskSupportServiceIOS(const std::string& _applicationId, const std::string& _accountUrl,
                             const std::string& _clientId, const std::string& _dataFolder,
                             RemoteSettingsService* _settings, IHelpDeskCheckTimeStore& _store);
    ~ZendeskSupportServiceIOS() override;

    void ShowHelpCenter(const std::string& _groupId, const TicketConfiguration& _configuration) override;
    void ShowRequestCreation() override;
    void ShowRequestList() override;
    void CheckForUpdatedRequests() override;

    // A message a page posted: {"action": "create", "text"}, {"action": "read", "id"}
    // or {"action": "close"}; anything else is ignored (logged).
    void OnPageMessage(const std::string& _message);
    // The request list page has loaded: it is given the player's requests.
    void OnRequestListLoaded();

    HelpDesk::HelpDesk& GetHelpDesk() { return *m_helpDesk; }
    // Null until a page was first shown.
    pf::QWWebViewController* GetWebView() { return m_webView.get(); }

private:
    class PageListener;

    void Show(const std::string& _url);

    std::unique_ptr<HelpDesk::HelpDesk> m_helpDesk;
    std::unique_ptr<PageListener> m_listener;
    std::unique_ptr<pf::QWWebViewController> m_webView;
    // The server's comment counts of the last fetch, for marking a read request.
    std::map<std::string, int32_t> m_serverCounts;
};

} // namespace Kelvane::Crosslane_Legacy
