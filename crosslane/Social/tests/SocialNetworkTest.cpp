/*
 * Tests the social service together with the session, the HTTP service and the social SDK against
 * a local backend. A typical test scripts an answer or grants a token, calls the service, runs
 * frames until the expected number of reports has arrived and compares what was recorded. Some
 * reports come inside the call itself, and those are checked before any frame runs. The backend
 * lives for the whole suite, while the services, the folders and the recorded reports are new for
 * each test.
 */
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/FBSessionServiceIOS.h"
#include "crosslane/Social/SocialService.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/services/RunLoop.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialSdk.h"
#include "testsupport/LocalBackendServer.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using testsupport::LocalBackendServer;

constexpr const char* kAppId = "app1";

// An empty indentation makes the writer put everything on one line without blanks, so a reply can
// be compared as plain text.
std::string Compact(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, _value);
}

// What the service and the session reported, in order.
class Reports {
public:
    void Login(std::int32_t _code) { seen.push_back("login " + std::to_string(_code)); }
    void LoggedOut(std::int32_t _code) { seen.push_back("loggedOut " + std::to_string(_code)); }
    void User(std::int32_t _code, std::int32_t) { seen.push_back("user " + std::to_string(_code)); }
    void Friends(std::int32_t _code, std::int32_t) { seen.push_back("friends " + std::to_string(_code)); }
    // Keeps only the latest pairs; the counter shows that a URL was reported even when it had
    // none.
    void Url(const std::string&, const std::map<std::string, std::string>& _pairs) { pairs = _pairs; ++urls; }
    // These come from the session, not the service, and go to a list of their own, so the order
    // between them and seen is not recorded.
    void State(std::int32_t _state) { states.push_back(_state); }
    void Graph(std::int32_t _id, std::int32_t _code, const Json::Value& _reply)
    {
        graph.push_back({_id, _code, _reply});
    }
    void Dialog(bool _failed, const std::string& _results)
    {
        dialogs.push_back((_failed ? "failed " : "done ") + _results);
    }
    // Writes to the same list as Dialog with a prefix, so one list shows both the order of the
    // outcomes and which completion got them.
    void OtherDialog(bool _failed, const std::string& _results)
    {
        dialogs.push_back(std::string("other ") + (_failed ? "failed " : "done ") + _results);
    }

    struct GraphReply {
        std::int32_t id;
        std::int32_t code;
        Json::Value reply;
    };
    std::vector<std::string> seen;
    std::vector<std::int32_t> states;
    std::vector<GraphReply> graph;
    std::vector<std::string> dialogs;
    std::map<std::string, std::string> pairs;
    int urls = 0;
};

// The kit as the application starts it: the HTTP request service, then the
// social service over one shared local backend, with the social SDK's files and
// scripts in a temporary folder.
class SocialNetworkTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<LocalBackendServer>(LocalBackendServer::Transport::Http);
        if (!s_backend->start())
            std::abort();
        // Two tokens lead to the same user. The second holds +, / and =, which have to be
        // percent-encoded in a query, so requests made with it also test the encoding.
        for (const char* user : {R"({"token": "tok-ann", "id": "g-ann"})", R"({"token": "tok+ann/1=", "id": "g-ann"})"})
            s_backend->controlPost("/_control/graph/users", user);
        s_backend->client()->Put("/_control/graph/profiles/g-ann",
                                 R"({"name": "Ann Lee", "first_name": "Ann", "last_name": "Lee"})", "application/json");
        for (const char* friendId : {"g-bo", "g-cy", "g-di"})
            s_backend->controlPost("/_control/graph/friends",
                                   std::string(R"({"user": "g-ann", "friend": ")") + friendId + "\"}");
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    void SetUp() override
    {
        // The backend is shared, so a fault left over from an earlier test could answer this one.
        ASSERT_TRUE(s_backend->clearFaults());
        setenv("KELVANE_SOCIAL_GRAPH_URL", s_backend->baseUrl().c_str(), 1);
        Configure();
        Social::ClearSentDialogs();
        StartKit();
    }
    void TearDown() override
    {
        // The services go first, while the address and the settings they were started with still
        // hold. The rest is process-wide and would otherwise reach the next test.
        ServiceManager::DestroyInstance();
        unsetenv("KELVANE_SOCIAL_GRAPH_URL");
        Social::ApplicationDelegate::Shared().SetAppId("");
        Social::Configure(Social::Settings{});
    }

    void Configure() const
    {
        Social::Configure(Social::Settings{m_folders.Documents().string(), Path("login.txt"), Path("dialogs.txt")});
    }
    std::string Path(const char* _name) const { return (m_folders.Documents() / _name).string(); }
    void Script(const char* _name, const std::string& _text) const { Engine::Testing::TempFolders::Put(Path(_name), _text); }

    void StartKit()
    {
        // Created before the social service, which takes its pointer; both belong to the registry
        // once added, so they are not deleted here.
        auto* http = new HttpRequestService(4);
        ServiceManager::GetInstance()->AddService(http);
        m_service = new SocialService(0, {{"appId", kAppId}}, http, nullptr);
        ServiceManager::GetInstance()->AddService(m_service);
        m_session = ServiceManager::GetInstance()->GetService<FBSessionServiceIOS>();
        // The signals get the address of m_reports, so the kit must be destroyed before the
        // fixture is; TearDown does that.
        m_service->m_LoginResult.Connect({&m_reports, &Reports::Login});
        m_service->m_LoggedOut.Connect({&m_reports, &Reports::LoggedOut});
        m_service->m_CurrentUserLoaded.Connect({&m_reports, &Reports::User});
        m_service->m_FriendsLoaded.Connect({&m_reports, &Reports::Friends});
        m_service->m_OpenedWithUrl.Connect({&m_reports, &Reports::Url});
        m_session->onStateChanged.Connect({&m_reports, &Reports::State});
    }
    // As after a restart of the game: a new kit over the kept files.
    void Restart()
    {
        // The old kit goes before the reports are cleared, so nothing it reports on the way out is
        // left in the new list. m_service and m_session point to destroyed objects until StartKit
        // sets them again.
        ServiceManager::DestroyInstance();
        m_reports = Reports();
        Configure();
        StartKit();
    }

    // Frames through the registry and the main run loop until the condition holds.
    template <class Condition>
    static bool FramesUntil(Condition _condition)
    {
        // The limit ends a wait that would otherwise hang, and false lets the caller's ASSERT_TRUE
        // stop the test. The condition is checked between whole frames, so one that compares a
        // size with == fails if a single frame adds too many reports.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            ServiceManager::GetInstance()->UpdateAll(16);
            Platform::RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static void RunFrames(int _count)
    {
        // Used to show that nothing more is reported. It does not wait between frames, so it
        // covers just what arrives within them.
        for (int i = 0; i < _count; ++i) {
            ServiceManager::GetInstance()->UpdateAll(16);
            Platform::RunLoop::Main().Drain();
        }
    }
    bool FramesUntilSeen(std::size_t _count)
    {
        // Counts everything in the list since it was last emptied, not just new reports, so a test
        // passes the running total: 1 after the login, 2 after the user.
        return FramesUntil([&] { return m_reports.seen.size() >= _count; });
    }

    static void GrantToken(const std::string& _token, std::vector<std::string> _permissions)
    {
        Social::AccessToken token;
        token.token = _token;
        token.permissions = std::move(_permissions);
        token.expires = 4000000000;
        token.appId = kAppId;
        Social::AccessToken::SetCurrent(token);
    }

    static void AddFault(const std::string& _path, int _status, const std::string& _body = "")
    {
        backend::Fault fault;
        fault.status = _status;
        if (!_body.empty())
            fault.body = _body;
        ASSERT_TRUE(s_backend->addFault(_path, fault));
    }

    static inline std::unique_ptr<LocalBackendServer> s_backend;
    Engine::Testing::TempFolders m_folders;
    Reports m_reports;
    SocialService* m_service = nullptr;       // owned by the registry
    FBSessionServiceIOS* m_session = nullptr; // owned by the registry
};

TEST_F(SocialNetworkTest, LoginLoadsTheUserAndFriendsAndEveryStateChangeEmptiesTheLists)
{
    // One answer for one login. The second login of this test needs none, because the token
    // already holds user_friends.
    Script("login.txt", "success tok-ann user_friends,user_birthday 3600\n");
    EXPECT_EQ(m_service->GetState(), SocialService::eIdle);
    m_service->Login({"user_friends", "user_birthday"});
    EXPECT_EQ(m_service->GetState(), SocialService::eLoggingIn);
    // No frame has run yet, so the opening state is reported inside Login, while the result has to
    // wait for frames.
    EXPECT_EQ(m_reports.states, std::vector<std::int32_t>{FBSessionService::eOpening});
    ASSERT_TRUE(FramesUntilSeen(1));
    EXPECT_EQ(m_service->GetState(), SocialService::eLoggedIn);
    EXPECT_EQ(m_reports.states, (std::vector<std::int32_t>{FBSessionService::eOpening, FBSessionService::eOpen}));
    EXPECT_EQ(m_service->GetAccessToken(), "tok-ann");

    SocialNetwork& network = *m_service->GetSocialNetwork();
    // Without a loaded user there is no id to build the address from; afterwards it is the graph
    // address, the id and the picture path, with the size as a query.
    EXPECT_EQ(network.GetPictureUrl(), "");
    m_service->LoadCurrentUser();
    ASSERT_TRUE(FramesUntilSeen(2));
    ASSERT_TRUE(m_service->GetCurrentUser());
    EXPECT_EQ(m_service->GetCurrentUser()->GetId(), "g-ann");
    EXPECT_EQ(m_service->GetCurrentUser()->GetFormattedName(), "Ann Lee");
    EXPECT_EQ(network.GetPictureUrl(), s_backend->baseUrl() + "/g-ann/picture");
    EXPECT_EQ(network.GetPictureUrl(50, 60), s_backend->baseUrl() + "/g-ann/picture?width=50&height=60");

    m_service->LoadFriends();
    ASSERT_TRUE(FramesUntilSeen(3));
    ASSERT_EQ(network.GetFriends().size(), 3u);
    EXPECT_EQ(network.GetFriends()[1]->GetId(), "g-cy");
    EXPECT_EQ(network.GetAppFriends().size(), 3u);
    EXPECT_TRUE(network.GetOtherFriends().empty());
    ASSERT_TRUE(network.FindFriend("g-di"));
    EXPECT_FALSE(network.FindFriend("g-zz"));

    // Opening again passes through the opening state, which empties the lists.
    m_service->Login({"user_friends"});
    EXPECT_TRUE(network.GetFriends().empty());
    EXPECT_TRUE(network.GetAppFriends().empty());
    EXPECT_FALSE(m_service->GetCurrentUser());
    ASSERT_TRUE(FramesUntilSeen(4));

    m_service->Logout();
    EXPECT_EQ(m_service->GetState(), SocialService::eLoggedOut);
    EXPECT_EQ(m_reports.seen, (std::vector<std::string>{"login 0", "user 0", "friends 0", "login 0", "loggedOut 0"}));
    EXPECT_FALSE(m_service->HasAccessToken());
}

TEST_F(SocialNetworkTest, SessionOpensWithoutLoginWhenNothingIsMissingAndEmitsOnlyChanges)
{
    // An empty script: any login would fail.
    Script("login.txt", "");
    GrantToken("tok-ann", {"user_friends", "user_birthday"});
    struct Case {
        std::vector<std::string> permissions;
    };
    // Asking for exactly the granted permissions and asking for none both leave nothing missing.
    // The second round starts from an open session and still passes through the opening state.
    for (const Case& c : {Case{{"user_friends", "user_birthday"}}, Case{{}}}) {
        m_reports.states.clear();
        m_session->Open(c.permissions);
        ASSERT_TRUE(FramesUntil([&] { return m_reports.states.size() == 2; }));
        EXPECT_EQ(m_reports.states, (std::vector<std::int32_t>{FBSessionService::eOpening, FBSessionService::eOpen}));
    }

    // Two opens answered in turn: the second answer finds the state it brings.
    m_reports.states.clear();
    m_session->Open({});
    m_session->Open({});
    ASSERT_TRUE(FramesUntil([&] { return m_reports.states.size() == 3; }));
    // Gives the second answer time to come. The opening state is reported for each Open, but the
    // open state only once, so the list stays at three instead of four.
    RunFrames(5);
    EXPECT_EQ(m_reports.states, (std::vector<std::int32_t>{FBSessionService::eOpening, FBSessionService::eOpening,
                                                           FBSessionService::eOpen}));

    // A cancelled login, and a close without a session.
    Script("login.txt", "cancel\n");
    Configure();
    m_reports.states.clear();
    // publish_actions is not among the granted permissions, so this Open needs a login and meets
    // the cancel.
    m_session->Open({"publish_actions"});
    ASSERT_TRUE(FramesUntil([&] { return m_reports.states.size() == 2; }));
    EXPECT_EQ(m_reports.states, (std::vector<std::int32_t>{FBSessionService::eOpening, FBSessionService::eFailed}));
    m_session->Close();
    m_reports.states.clear();
    // The first Close already ended the session and its reports were cleared; a second one still
    // reports eClosed, and does so at once.
    m_session->Close();
    EXPECT_EQ(m_reports.states, std::vector<std::int32_t>{FBSessionService::eClosed});
}

TEST_F(SocialNetworkTest, AKeptTokenOpensWithoutALoginAfterARestart)
{
    Script("login.txt", "success tok-ann user_friends 3600\n");
    m_service->Login({"user_friends"});
    ASSERT_TRUE(FramesUntilSeen(1));
    ASSERT_EQ(m_reports.seen, std::vector<std::string>{"login 0"});

    Restart();
    // The new session finds the token before anybody logs in, since Restart keeps the folder with
    // the SDK's files.
    EXPECT_EQ(m_session->GetState(), FBSessionService::eTokenCached);
    EXPECT_EQ(m_service->GetAccessToken(), "tok-ann");
    m_service->Login({"user_friends"}); // the script has no answer left
    ASSERT_TRUE(FramesUntilSeen(1));
    EXPECT_EQ(m_reports.seen, std::vector<std::string>{"login 0"});
    m_service->LoadCurrentUser();
    ASSERT_TRUE(FramesUntilSeen(2));
    EXPECT_EQ(m_reports.seen[1], "user 0");
}

TEST_F(SocialNetworkTest, GraphRequestsCarryTheEncodedTokenAndReportHowTheyEnded)
{
    const GraphRequestCompletion completion{&m_reports, &Reports::Graph};
    EXPECT_EQ(m_service->SendGraphRequest("me", completion, false, 0), -1);
    // The echo service shows the address as it arrived.
    setenv("KELVANE_SOCIAL_GRAPH_URL", (s_backend->baseUrl() + "/echo/").c_str(), 1);
    GrantToken("tok+ann/1=", {"user_friends"});
    const std::int32_t first = m_service->SendGraphRequest("me/apprequests", completion, false, 0);
    // Passing true says that the path already has a query: the format and the token are then
    // joined with & instead of a second question mark.
    EXPECT_EQ(m_service->SendGraphRequest("me/apprequests?limit=5", completion, true, 0), first + 1);
    ASSERT_TRUE(FramesUntil([&] { return m_reports.graph.size() == 2; }));
    std::map<std::int32_t, Json::Value> replies;
    // Sorted by id, so the test does not depend on which of the two answers comes first.
    for (const Reports::GraphReply& reply : m_reports.graph) {
        EXPECT_EQ(reply.code, 0);
        replies[reply.id] = reply.reply;
    }
    EXPECT_EQ(replies[first]["path"].asString(), "/echo/v2.9/me/apprequests");
    EXPECT_EQ(replies[first]["query"].asString(), "format=json&access_token=tok%2Bann%2F1%3D");
    EXPECT_EQ(replies[first + 1]["query"].asString(), "limit=5&format=json&access_token=tok%2Bann%2F1%3D");

    // A refused call leaves the counter; publishing needs its own permission.
    Social::LoginManager().LogOut();
    EXPECT_EQ(m_service->SendGraphRequest("me", completion, false, 0), -1);
    EXPECT_EQ(m_service->GetSocialNetwork()->PublishAction("game", "beat", "level", "7"), -1);
    GrantToken("tok+ann/1=", {});
    EXPECT_EQ(m_service->GetSocialNetwork()->PublishAction("game", "beat", "level", "7"), -1);

    // The graph itself: the token checked, refusals and faults.
    setenv("KELVANE_SOCIAL_GRAPH_URL", s_backend->baseUrl().c_str(), 1);
    m_reports.graph.clear();
    AddFault("/v2.9/me/friends", 500, R"({"error": {"message": "boom"}})");
    AddFault("/v2.9/me/apprequests", 401, R"({"error": {"message": "expired"}})");
    // The ids so far were first and first + 1. The three refused calls in between took none, so
    // this one gets first + 2.
    EXPECT_EQ(m_service->SendGraphRequest("me", completion, false, 0), first + 2);
    m_service->SendGraphRequest("me/friends", completion, false, 0);
    m_service->SendGraphRequest("me/apprequests", completion, false, 0);
    // The token changes before any frame has run, yet the three earlier requests must still go
    // with the old one: the token is fixed when the request is made. Read later, the request for
    // me would be refused.
    GrantToken("tok-nobody-knows", {});
    m_service->SendGraphRequest("me", completion, false, 0);
    ASSERT_TRUE(FramesUntil([&] { return m_reports.graph.size() == 4; }));
    std::map<std::int32_t, Reports::GraphReply> byId;
    for (const Reports::GraphReply& reply : m_reports.graph)
        byId[reply.id] = reply;
    EXPECT_EQ(byId[first + 2].code, 0);
    EXPECT_EQ(byId[first + 2].reply["name"].asString(), "Ann Lee");
    // Code 0 means that a reply was delivered, not that the graph agreed: the 500 comes through
    // with its error body. The 401 and the unknown token give code 3 and a null reply.
    EXPECT_EQ(byId[first + 3].code, 0);
    EXPECT_EQ(Compact(byId[first + 3].reply), R"({"error":{"message":"boom"}})");
    for (const std::int32_t refused : {first + 4, first + 5}) {
        EXPECT_EQ(byId[refused].code, 3);
        EXPECT_TRUE(byId[refused].reply.isNull());
    }

    // Deleting a request sends one request and reports nothing.
    setenv("KELVANE_SOCIAL_GRAPH_URL", (s_backend->baseUrl() + "/echo/").c_str(), 1);
    ASSERT_TRUE(s_backend->resetRequestCounts());
    m_service->DeleteRequest("req-1");
    ASSERT_TRUE(FramesUntil([] { return s_backend->requestCount("/echo/v2.9/req-1") == 1; }));
    RunFrames(3);
    EXPECT_TRUE(m_reports.seen.empty());
}

TEST_F(SocialNetworkTest, FriendsAndUserRepliesAreCheckedBeforeTheyAreBelieved)
{
    GrantToken("tok-ann", {"user_friends"});
    struct Case {
        const char* body;
        const char* report;
        std::size_t friends;
    };
    // The code becomes 4 when data is present but not a list, with or without an error code.
    // Without data, or with text that is not JSON, it is 0 with no friends. In the mixed list the
    // 7 is skipped, and a numeric uid serves as well as an id, which leaves 2.
    for (const Case& c : std::vector<Case>{
             {R"({"data": []})", "friends 0", 0},
             {R"({"error_code": 190, "type": "OAuthException", "error_msg": "no"})", "friends 0", 0},
             {R"({"data": {"x": 1}, "error_code": 190})", "friends 4", 0},
             {R"({"data": {"x": 1}})", "friends 4", 0},
             {R"({"data": [{"id": "a"}, 7, {"uid": 12}]})", "friends 0", 2},
             {"not json", "friends 0", 0},
         }) {
        m_reports.seen.clear();
        AddFault("/v2.9/me/friends", 200, c.body);
        m_service->LoadFriends();
        ASSERT_TRUE(FramesUntilSeen(1)) << c.body;
        EXPECT_EQ(m_reports.seen[0], c.report) << c.body;
        // The last case follows one with 2 friends and expects 0, so a load must not leave the old
        // list standing.
        EXPECT_EQ(m_service->GetSocialNetwork()->GetFriends().size(), c.friends) << c.body;
    }

    // A user reply with an error closes the session.
    m_reports.seen.clear();
    AddFault("/v2.9/me", 200, R"({"error": {"code": 190, "message": "expired"}, "type": "OAuthException"})");
    m_service->LoadCurrentUser();
    // Two reports for one call: the session is closed first, then the failed load is reported.
    ASSERT_TRUE(FramesUntilSeen(2));
    EXPECT_EQ(m_reports.seen, (std::vector<std::string>{"loggedOut 0", "user 4"}));
    EXPECT_FALSE(m_service->GetCurrentUser());
    EXPECT_FALSE(m_service->HasAccessToken());
    // Without a token nothing is sent and nothing reported.
    m_service->LoadCurrentUser();
    m_service->LoadFriends();
    RunFrames(5);
    EXPECT_EQ(m_reports.seen.size(), 2u);
}

TEST_F(SocialNetworkTest, WithTheGraphUnreachableTheLoginCompletesAndTheUserLoadFails)
{
    // Nothing is expected to answer at this address. The login still succeeds because the script
    // answers it, not the graph.
    setenv("KELVANE_SOCIAL_GRAPH_URL", "http://127.0.0.1:1", 1);
    Script("login.txt", "success tok-ann user_friends 3600\n");
    m_service->Login({"user_friends"});
    ASSERT_TRUE(FramesUntilSeen(1));
    EXPECT_EQ(m_service->GetState(), SocialService::eLoggedIn);
    m_service->LoadCurrentUser();
    ASSERT_TRUE(FramesUntilSeen(3));
    EXPECT_EQ(m_reports.seen, (std::vector<std::string>{"login 0", "loggedOut 0", "user 4"}));
    EXPECT_FALSE(m_service->GetCurrentUser());
    EXPECT_EQ(m_service->GetSocialNetwork()->GetPictureUrl(), "");
}

TEST_F(SocialNetworkTest, IncomingUrlsGiveTheirQueryInLowerCaseFirstValueWinning)
{
    struct Case {
        const char* url;
        std::map<std::string, std::string> pairs;
    };
    // In a=1=2&b&= no piece has exactly two parts, so no pairs remain. In &&c=%41& the empty
    // pieces drop out and %41 stays as it is, since nothing is percent-decoded.
    for (const Case& c : std::vector<Case>{
             {"fbapp1://open?Ref=Feed&X=1", {{"ref", "feed"}, {"x", "1"}}},
             {"fbapp1://open", {}},
             {"x://y?a=1&a=2", {{"a", "1"}}},
             {"x://y?a=1=2&b&=", {}},
             {"x://y? A = B ", {{"a", "b"}}},
             {"x://y?&&c=%41&", {{"c", "%41"}}},
         }) {
        const int before = m_reports.urls;
        // Calls the listener directly, as the network would; the signal goes out within the call,
        // so no frames are needed.
        m_service->GetSocialNetwork()->m_Listener.openedWithUrl(c.url);
        EXPECT_EQ(m_reports.urls, before + 1);
        EXPECT_EQ(m_reports.pairs, c.pairs) << c.url;
    }
    EXPECT_TRUE(m_service->Initialise(0, {{"appId", kAppId}}));
    EXPECT_FALSE(m_service->Initialise(1, {{"appId", kAppId}}));
    EXPECT_FALSE(m_service->Initialise(0, {}));
}

TEST_F(SocialNetworkTest, WithoutAnAppIdThereIsNoNetworkAndNothingHappens)
{
    // A second service beside the one of the fixture and outside the registry. It makes no
    // network, so the null HTTP service is never used.
    SocialService service(0, {{"appId", ""}}, nullptr, nullptr);
    EXPECT_EQ(service.GetSocialNetwork(), nullptr);
    EXPECT_FALSE(service.Initialise(0, {{"appId", kAppId}}));
    service.Login({"user_friends"});
    EXPECT_EQ(service.GetState(), SocialService::eLoggingIn);
    EXPECT_FALSE(service.HasAccessToken());
    EXPECT_EQ(service.SendGraphRequest("me", {&m_reports, &Reports::Graph}, false, 0), -1);
    EXPECT_FALSE(service.GetCurrentUser());
}

TEST_F(SocialNetworkTest, DialogOutcomesReachTheLastCompletionAsCompactJson)
{
    // One line for each dialog in the order shown: three game requests, then the invite, which
    // meets the error.
    Script("dialogs.txt", "results {\"request\": \"77\", \"to\": [\"g-bo\"]}\ncancel\nsend\nerror no network\n");
    SocialDialogContent content;
    content.message = "A life for you";
    content.recipients = {"g-bo"};
    struct Case {
        std::int32_t filters;
        std::int32_t actionType;
    };
    // Only the last case's filters 1 and action type 0 reach the dialog. The filters 0 and 3 and
    // the action types 4 and -1 are left out of what is sent, not passed on as they are.
    for (const Case& c : {Case{0, 4}, Case{3, -1}, Case{1, 0}}) {
        content.filters = c.filters;
        content.actionType = c.actionType;
        m_service->ShowGameRequest(content, {&m_reports, &Reports::Dialog});
    }
    // The invite replaces the pending completion: the last request's outcome reaches it too.
    m_service->ShowAppInvite(content, {&m_reports, &Reports::OtherDialog});
    ASSERT_TRUE(FramesUntil([&] { return m_reports.dialogs.size() == 4; }));
    EXPECT_EQ(m_reports.dialogs[0], R"(other done {"request":"77","to":["g-bo"]})");
    // A cancel and an error look alike to the completion: failed, with no text.
    EXPECT_EQ(m_reports.dialogs[1], "other failed ");
    // What the stand-in sends: its own request id and the recipients.
    EXPECT_EQ(m_reports.dialogs[2].rfind(R"(other done {"request":")", 0), 0u) << m_reports.dialogs[2];
    EXPECT_NE(m_reports.dialogs[2].find(R"("to":["g-bo"])"), std::string::npos);
    EXPECT_EQ(m_reports.dialogs[3], "other failed ");
    const std::vector<Json::Value>& sent = Social::GetSentDialogs();
    ASSERT_EQ(sent.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_FALSE(sent[i].isMember("filters")) << i;
        EXPECT_FALSE(sent[i].isMember("actionType")) << i;
    }
    EXPECT_EQ(sent[2]["filters"].asInt(), 1);
    EXPECT_EQ(sent[2]["actionType"].asInt(), 0);
    EXPECT_EQ(sent[2]["message"].asString(), "A life for you");
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
