#include "crosslane/Support/ZendeskSupportServiceIOS.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "platform/helpdesk/HelpDesk.h"
#include "tarnel/modules/pf/webview/QWWebViewController.h"

#include <json/json.h>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr double kDefaultWidth = 375.0;
constexpr double kDefaultHeight = 667.0;

std::string Compact(const Json::Value& _value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, _value);
}

bool StartsWith(const std::string& _text, const std::string& _prefix)
{
    return _text.compare(0, _prefix.size(), _prefix) == 0;
}

} // namespace

// The web view's reports: loads, link questions and the pages' messages.
class ZendeskSupportServiceIOS::PageListener : public pf::WebViewListener {
public:
    PageListener(ZendeskSupportServiceIOS& _service, std::string _origin)
        : pf::WebViewListener(nullptr)
        , m_service(_service)
        , m_origin(std::move(_origin))
    {
    }
    void onPageLoaded(bool _success, const std::string&, pf::WebView*) override
    {
        Platform::WebViewWindow* view = m_service.m_webView ? m_service.m_webView->webView() : nullptr;
        if (_success && view && StartsWith(view->GetUrl(), m_service.m_helpDesk->GetRequestListUrl()))
            m_service.OnRequestListLoaded();
    }
    // The help-desk pages move among themselves; nothing else opens here.
    int32_t shouldLoadUrl(const std::string& _url, pf::WebView*) override
    {
        return StartsWith(_url, m_origin + "/") ? LOAD : BLOCK;
    }
    void onScriptMessage(const std::string& _message, pf::WebView*) override { m_service.OnPageMessage(_message); }

private:
    ZendeskSupportServiceIOS& m_service;
    std::string m_origin;
};

ZendeskSupportServiceIOS::ZendeskSupportServiceIOS(const std::string& _applicationId, const std::string& _accountUrl,
                                                   const std::string& _clientId, const std::string& _dataFolder,
                                                   RemoteSettingsService* _settings, IHelpDeskCheckTimeStore& _store)
    : ZendeskSupportService(_settings, _store)
    , m_helpDesk(std::make_unique<HelpDesk::HelpDesk>(
          HelpDesk::HelpDesk::Settings{_applicationId, _accountUrl, _clientId, _dataFolder}))
    , m_listener(std::make_unique<PageListener>(*this, _accountUrl))
{
}

ZendeskSupportServiceIOS::~ZendeskSupportServiceIOS() = default;

void ZendeskSupportServiceIOS::ShowHelpCenter(const std::string& _groupId, const TicketConfiguration& _configuration)
{
    ResetUpdatedRequestCount();
    m_helpDesk->SetNewRequestFields({kTicketSubject, _configuration.tags, _configuration.customFields});
    Show(m_helpDesk->GetHelpCenterUrl(_groupId));
}

void ZendeskSupportServiceIOS::ShowRequestCreation()
{
    Show(m_helpDesk->GetNewRequestUrl());
}

void ZendeskSupportServiceIOS::ShowRequestList()
{
    ResetUpdatedRequestCount();
    Show(m_helpDesk->GetRequestListUrl());
}

void ZendeskSupportServiceIOS::CheckForUpdatedRequests()
{
    const std::vector<std::string> ids = m_helpDesk->GetStoredRequestIds();
    if (ids.empty())
        return;
    std::map<std::string, int32_t> seen;
    for (const std::string& id : ids)
        if (const std::optional<int32_t> count = m_helpDesk->GetSeenCommentCount(id))
            seen[id] = *count;
    m_helpDesk->FetchRequests(ids, [this, seen](bool _ok, const std::vector<HelpDesk::HelpDesk::RequestStatus>& _requests) {
        if (!_ok) {
            Engine::LogError("Error");
            return;
        }
        for (const HelpDesk::HelpDesk::RequestStatus& request : _requests) {
            m_serverCounts[request.id] = request.commentCount;
            const auto known = seen.find(request.id);
            if (known != seen.end() && known->second < request.commentCount)
                IncrementUpdatedRequestCount();
        }
    });
}

void ZendeskSupportServiceIOS::OnPageMessage(const std::string& _message)
{
    Json::Value message;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(_message.data(), _message.data() + _message.size(), &message, &errors) || !message.isObject()
        || !message["action"].isString()) {
        Engine::LogError("help desk: a page message that is no action was ignored");
        return;
    }
    const std::string action = message["action"].asString();
    if (action == "create" && message["text"].isString() && !message["text"].asString().empty()) {
        m_helpDesk->CreateRequest(message["text"].asString(), [this](bool _ok, const std::string&) {
            if (m_webView && m_webView->webView())
                m_webView->asyncExecuteJavaScript(std::string("requestCreated(") + (_ok ? "true" : "false") + ")");
        });
    } else if (action == "read" && message["id"].isString()) {
        const auto count = m_serverCounts.find(message["id"].asString());
        if (count != m_serverCounts.end())
            m_helpDesk->MarkSeen(count->first, count->second);
    } else if (action == "close") {
        if (m_webView)
            m_webView->hide();
    } else {
        Engine::LogError(("help desk: the page action \"" + action + "\" was ignored").c_str());
    }
}

void ZendeskSupportServiceIOS::OnRequestListLoaded()
{
    m_helpDesk->FetchRequests(m_helpDesk->GetStoredRequestIds(),
                              [this](bool _ok, const std::vector<HelpDesk::HelpDesk::RequestStatus>& _requests) {
                                  Json::Value list(Json::arrayValue);
                                  for (const HelpDesk::HelpDesk::RequestStatus& request : _requests) {
                                      m_serverCounts[request.id] = request.commentCount;
                                      Json::Value entry(Json::objectValue);
                                      entry["id"] = request.id;
                                      entry["commentCount"] = request.commentCount;
                                      entry["unread"] = m_helpDesk->GetSeenCommentCount(request.id).value_or(
                                                            request.commentCount)
                                          < request.commentCount;
                                      list.append(entry);
                                  }
                                  if (!_ok)
                                      Engine::LogError("Error");
                                  if (m_webView && m_webView->webView())
                                      m_webView->asyncExecuteJavaScript("showRequests(" + Compact(list) + ")");
                              });
}

void ZendeskSupportServiceIOS::Show(const std::string& _url)
{
    if (!m_webView) {
        // Over the whole screen; a phone's screen while the screen is not known yet.
        const bool known = Engine::GetScreenWidth() > 0 && Engine::GetScreenHeight() > 0;
        const pf::QWWebViewController::Rect frame{0.0, 0.0, known ? double(Engine::GetScreenWidth()) : kDefaultWidth,
                                                  known ? double(Engine::GetScreenHeight()) : kDefaultHeight};
        m_webView = std::make_unique<pf::QWWebViewController>(frame, false);
        m_webView->setWebViewObserver(m_listener.get());
        m_webView->loadView();
    }
    if (!m_webView->webView()) {
        Engine::LogError("help desk: no display to show its pages on");
        return;
    }
    m_webView->loadUrl(_url);
    m_webView->show();
}

} // namespace Kelvane::Crosslane_Legacy
