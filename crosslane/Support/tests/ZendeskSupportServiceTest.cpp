#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/Support/ZendeskSupportServiceIOS.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/helpdesk/HelpDesk.h"
#include "platform/log/Log.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/pf/webview/QWWebViewController.h"
#include "testsupport/LocalBackendServer.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Engine::Testing::TempFolders;

constexpr const char* kIdentity = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "token-never-logged";

// The game's local data store as the service sees it, counting the checks it records.
struct CheckTimes : IHelpDeskCheckTimeStore {
    uint32_t GetLastHelpDeskCheckTime() const override { return time; }
    void SetLastHelpDeskCheckTime(uint32_t _seconds) override
    {
        time = _seconds;
        ++checks;
    }
    uint32_t time = 0;
    int checks = 0;
};

std::vector<std::string>& PlatformLog()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

// One local backend for the program; its help-desk routes keep the requests.
class ZendeskSupportServiceTest : public ::testing::Test {
protected:
    // The display first: the web view's toolkit opens one display per process.
    static void SetUpTestSuite()
    {
        s_display = std::make_unique<testsupport::XvfbDisplay>();
        s_backend = std::make_unique<testsupport::LocalBackendServer>(testsupport::LocalBackendServer::Transport::Http);
        ASSERT_TRUE(s_backend->start());
    }
    static void TearDownTestSuite()
    {
        s_backend.reset();
        s_display.reset();
    }

    void SetUp() override
    {
        Platform::SetLogHandler([](const char* _text) { PlatformLog().push_back(_text); });
        PlatformLog().clear();
    }
    void TearDown() override { Platform::SetLogHandler(nullptr); }

    RemoteSettingsService& Settings(const std::string& _document)
    {
        TempFolders::Put(m_folders.Bundle() / "remoteSettings.default", _document);
        m_settings = std::make_unique<RemoteSettingsService>("remoteSettings.default", "remotesettings.dat");
        return *m_settings;
    }

    std::unique_ptr<ZendeskSupportServiceIOS> Make(RemoteSettingsService& _settings)
    {
        return std::make_unique<ZendeskSupportServiceIOS>("a1b2", s_backend->baseUrl(), "mobile_sdk_client_1",
                                                          m_folders.Documents().string() + "/", &_settings, m_times);
    }

    static bool RunUntil(const std::function<bool()>& _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Platform::RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A request of the identity made straight on the server; its id.
    static std::string PostRequest(const std::string& _identity)
    {
        const httplib::Headers headers = {{"Authorization", "Bearer " + _identity},
                                          {"X-Client-Identifier", "mobile_sdk_client_1"}};
        const auto result = s_backend->client()->Post(
            "/helpdesk/1/requests", headers, R"({"subject":"s","tags":[],"customFields":[],"text":"hello"})",
            "application/json");
        EXPECT_TRUE(result && result->status == 201);
        Json::Value answer;
        std::istringstream(result ? result->body : "{}") >> answer;
        return answer["id"].asString();
    }
    static void Reply(const std::string& _id)
    {
        ASSERT_TRUE(s_backend->controlPost("/_control/helpdesk/requests/" + _id + "/reply", "{}"));
    }

    TempFolders m_folders;
    CheckTimes m_times;
    std::unique_ptr<RemoteSettingsService> m_settings;

    static std::unique_ptr<testsupport::XvfbDisplay> s_display;
    static std::unique_ptr<testsupport::LocalBackendServer> s_backend;
};

std::unique_ptr<testsupport::XvfbDisplay> ZendeskSupportServiceTest::s_display;
std::unique_ptr<testsupport::LocalBackendServer> ZendeskSupportServiceTest::s_backend;

TEST_F(ZendeskSupportServiceTest, SwitchedOffItNeverChecks)
{
    RemoteSettingsService& settings = Settings(R"({"updatedAt": 1, "zendesk": {"isEnabled": false}})");
    auto service = Make(settings);
    EXPECT_FALSE(service->IsEnabled());
    service->CheckForReplies();
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_EQ(m_times.checks, 0);
    EXPECT_EQ(service->GetUpdatedRequestCount(), 0);

    // Switched on remotely: the change itself checks.
    TempFolders::Put(m_folders.Bundle() / "remoteSettings.default",
                     R"({"updatedAt": 2, "zendesk": {"isEnabled": true, "requestIntervalTime": 60}})");
    settings.Load();
    settings.onSettingsChanged.Emit();
    EXPECT_TRUE(service->IsEnabled());
    EXPECT_EQ(service->GetRequestInterval(), 60);
    EXPECT_EQ(m_times.checks, 1);
}

TEST_F(ZendeskSupportServiceTest, BecomingActiveChecksOncePerIntervalAcrossRestarts)
{
    RemoteSettingsService& settings = Settings(R"({"updatedAt": 1})");
    {
        auto service = Make(settings);
        EXPECT_EQ(service->GetRequestInterval(), ZendeskSupportService::kDefaultRequestInterval);
        Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
        Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
        EXPECT_EQ(m_times.checks, 1);
        EXPECT_LE(Engine::Time::Now() - m_times.time, 1u);
    }
    // The next run reads the time back from the store.
    auto restarted = Make(settings);
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_EQ(m_times.checks, 1);
    restarted.reset();

    m_times.time = uint32_t(Engine::Time::Now()) - 86401;
    auto dayLater = Make(settings);
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Emit();
    EXPECT_EQ(m_times.checks, 2);
}

// Requests written through the form page, one whose seen count the device never stored and
// one of another device, replies added on the server: only an unseen reply of the device's
// own request with a known count counts.
TEST_F(ZendeskSupportServiceTest, OnlyUnseenRepliesCountUntilTheListIsShown)
{
    const std::string unknown = PostRequest(kIdentity);
    Reply(unknown);
    // Another device's request: the server does not answer for it.
    const std::string stranger = PostRequest("ffffffffffffffffffffffffffffffff");
    Reply(stranger);
    TempFolders::Put(m_folders.Documents() / HelpDesk::HelpDesk::kStoreFileName,
                     std::string(R"({"identity":")") + kIdentity + R"(","requests":[{"id":")" + unknown
                         + R"("},{"id":")" + stranger + R"(","seen":0}]})");

    RemoteSettingsService& settings = Settings(R"({"updatedAt": 1})");
    auto service = Make(settings);
    ZendeskSupportService::TicketConfiguration ticket{{"ios", "vip"}, {{360012, kSecret}, {360013, "level 12"}}};
    service->ShowHelpCenter("", ticket);
    HelpDesk::HelpDesk& desk = service->GetHelpDesk();
    service->OnPageMessage(R"({"action":"create","text":"My gold is gone"})");
    ASSERT_TRUE(RunUntil([&] { return desk.GetStoredRequestIds().size() == 3; }));
    service->OnPageMessage(R"({"action":"create","text":"And my lives"})");
    ASSERT_TRUE(RunUntil([&] { return desk.GetStoredRequestIds().size() == 4; }));
    const std::string answered = desk.GetStoredRequestIds()[2];
    const std::string quiet = desk.GetStoredRequestIds()[3];
    EXPECT_EQ(desk.GetSeenCommentCount(quiet), 1);

    const std::optional<std::string> stored = s_backend->client()->Get("/_control/helpdesk/requests/" + answered)->body;
    Json::Value request;
    std::istringstream(*stored) >> request;
    EXPECT_EQ(request["subject"].asString(), "Tumbo Support Ticket");
    EXPECT_EQ(request["tags"][1].asString(), "vip");
    EXPECT_EQ(request["customFields"][0]["id"].asInt(), 360012);
    EXPECT_EQ(request["customFields"][0]["value"].asString(), kSecret);
    EXPECT_EQ(request["text"].asString(), "My gold is gone");

    Reply(answered);
    service->CheckForUpdatedRequests();
    ASSERT_TRUE(RunUntil([&] { return service->GetUpdatedRequestCount() > 0; }));
    EXPECT_EQ(service->GetUpdatedRequestCount(), 1);

    // Reading it on the list marks its comments seen; showing the list clears the count.
    service->OnPageMessage(std::string(R"({"action":"read","id":")") + answered + "\"}");
    EXPECT_EQ(desk.GetSeenCommentCount(answered), 2);
    service->ShowRequestList();
    EXPECT_EQ(service->GetUpdatedRequestCount(), 0);
    service->IncrementUpdatedRequestCount();
    service->ShowHelpCenter("group-7", ticket);
    EXPECT_EQ(service->GetUpdatedRequestCount(), 0);

    // A failed request creation is reported without the ticket's fields.
    ASSERT_TRUE(s_backend->addFault("/helpdesk/1/requests", backend::Fault{.status = 500, .method = "POST"}));
    service->OnPageMessage(R"({"action":"create","text":"third"})");
    ASSERT_TRUE(RunUntil([&] { return !PlatformLog().empty(); }));
    for (const std::string& line : PlatformLog())
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(desk.GetStoredRequestIds().size(), 4u);
    s_backend->clearFaults();
}

TEST_F(ZendeskSupportServiceTest, TheDeviceStoreSurvivesAndADamagedOneStartsEmpty)
{
    RemoteSettingsService& settings = Settings(R"({"updatedAt": 1})");
    {
        auto service = Make(settings);
        service->OnPageMessage(R"({"action":"create","text":"kept"})");
        ASSERT_TRUE(RunUntil([&] { return service->GetHelpDesk().GetStoredRequestIds().size() == 1; }));
    }
    auto again = Make(settings);
    EXPECT_EQ(again->GetHelpDesk().GetStoredRequestIds().size(), 1u);
    again.reset();

    TempFolders::Put(m_folders.Documents() / HelpDesk::HelpDesk::kStoreFileName, "{\"identity\": 12");
    auto fresh = Make(settings);
    EXPECT_TRUE(fresh->GetHelpDesk().GetStoredRequestIds().empty());
    ASSERT_FALSE(PlatformLog().empty());
    EXPECT_NE(PlatformLog()[0].find("not a help-desk store"), std::string::npos);
}

// The form page sends what the player typed, the list page shows the request with its reply
// unread, and reading it there marks its comments seen.
TEST_F(ZendeskSupportServiceTest, ThePagesWriteAndReadRequestsInTheWebView)
{
    ASSERT_TRUE(s_display->started()) << s_display->error();
    RemoteSettingsService& settings = Settings(R"({"updatedAt": 1})");
    auto service = Make(settings);
    HelpDesk::HelpDesk& desk = service->GetHelpDesk();
    service->ShowRequestCreation();
    pf::QWWebViewController* view = service->GetWebView();
    ASSERT_TRUE(view && view->webView());
    auto script = [&](const std::string& _script) { return view->executeJavaScript(_script); };
    // The page's script and the native bridge are in before the button is pressed: a press
    // before them sends nothing.
    ASSERT_TRUE(RunUntil([&] {
        return script("document.getElementById('send') && typeof send === 'function' && window.callNativeFunction ? 1 : 0")
            == "1";
    }));
    script("document.getElementById('text').value = 'Lost 50% of my gold'; document.getElementById('send').click(); 1");
    ASSERT_TRUE(RunUntil([&] { return desk.GetStoredRequestIds().size() == 1; }));
    ASSERT_TRUE(RunUntil([&] { return script("document.getElementById('status').textContent.length > 0 ? 1 : 0") == "1"; }));
    EXPECT_EQ(script("document.getElementById('status').textContent.indexOf('Thank you') == 0 ? 1 : 0"), "1");
    const std::string id = desk.GetStoredRequestIds()[0];
    Json::Value request;
    std::istringstream(s_backend->client()->Get("/_control/helpdesk/requests/" + id)->body) >> request;
    EXPECT_EQ(request["text"].asString(), "Lost 50% of my gold");

    Reply(id);
    service->ShowRequestList();
    ASSERT_TRUE(RunUntil([&] { return script("document.querySelectorAll('#list li.unread').length") == "1"; }));
    script("document.querySelector('#list li').click(); 1");
    ASSERT_TRUE(RunUntil([&] { return desk.GetSeenCommentCount(id) == 2; }));
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
