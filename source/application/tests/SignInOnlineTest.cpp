// The social sign-in against the local backend: the social login, the backend login
// (adding the network to the device's player when no player has it), the friends with
// their backend players, the online profile and its sign-in gold, and signing out.
#include "backend/FaultScripts.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/PlatformFile.h"
#include "platform/services/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/SocialSignInFixture.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/view/PlayerImageAvatar.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/screens/Social/SocialScreens.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"
#include "source/state/PlayerActivityLog.h"
#include "source/state/SignInFlow.h"
#include "testsupport/JsonTesting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Crosslane_Legacy::SocialService;

namespace {

struct Recorder : Crosslane_Legacy::SignalListener {
    void State(int32_t _state) { events.push_back("state " + std::to_string(_state)); }
    void Friends(int32_t _value) { events.push_back("friends " + std::to_string(_value)); }
    void Completed(int32_t _state, int32_t _friends)
    {
        events.push_back("completed " + std::to_string(_state) + " " + std::to_string(_friends));
    }
    std::vector<std::string> events;
};

} // namespace

class SignInOnlineTest : public Testing::SocialSignInTest {};

TEST_F(SignInOnlineTest, TheSocialAccountJoinsTheDevicePlayerAndSigningOutRegistersAFreshOne)
{
    LoginsAs({"bob", "ann"});
    Befriend("ann", "bob");
    Befriend("ann", "cat");
    Start();
    ConnectionManager& connection = ConnectionManager::GetInstance();
    const std::string devicePlayer = PlayerId();
    const int64_t players = backend().playerCount().value_or(-1);
    // Written over an older token, the token file has a backup too.
    std::string deviceToken;
    ASSERT_TRUE(SaveFile::ReadEncryptedFile("refTok.json", deviceToken));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("refTok.json", "an older token"));
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("refTok.json", deviceToken));
    ASSERT_TRUE(Engine::Platform::File::Exists("refTok.json.bak"));

    // Bob's account is on no player yet: it joins the device's, whose token file goes.
    Flow().SignIn();
    ASSERT_TRUE(Run([&] { return Flow().GetState() == SignInFlow::eSignIn_Syncing || Ended(Flow().GetState()); }));
    ASSERT_TRUE(SignedInOrSyncing());
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(PlayerId(), devicePlayer);
    EXPECT_EQ(InfiniteLevelLeaderboard::SignedInSocialUserId(), Id("bob")) << "the endless mode's score posts carry it";
    // The analytics describe the signed-in player; the friends count once fetched.
    {
        std::map<std::string, std::string> common;
        for (const auto& [key, value] : ClientSideAnalytics::GetInstance().GetSessionParameters())
            common[key] = value;
        EXPECT_EQ(common["fb_logged"], "1");
        EXPECT_EQ(common["fb_id"], Id("bob"));
        const size_t friends = connection.GetFriendsFetched() != 0 ? Friends().GetFriends().size() : 0;
        EXPECT_EQ(common["friend_count"], std::to_string(friends));
        EXPECT_EQ(common["current_rank"], "1");
    }
    EXPECT_FALSE(Engine::Platform::File::Exists("refTok.json"));
    EXPECT_FALSE(Engine::Platform::File::Exists("refTok.json.bak"));
    TQNPlayer* online = ProgressLogic::GetInstance().GetPlayer();
    EXPECT_EQ(online->GetKelvaneId(), Engine::String(devicePlayer.c_str()));
    ASSERT_NE(EventService::Find(), nullptr);
    EXPECT_EQ(EventService::Find()->GetSaveData(), &online->GetEventSaveDataService())
        << "the events keep the records of the profile in use";
    // The storage has no cloud copy of the player: the sign-in is complete and the first
    // store brings the sign-in gold, once.
    const int32_t gold = online->GetGold();
    ASSERT_TRUE(Run([&] { return Ended(Flow().GetState()); }));
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_Complete);
    ASSERT_TRUE(Run([&] { return !online->IsCloudSyncPending(); }));
    EXPECT_TRUE(online->IsConnectedToFacebook());
    EXPECT_EQ(online->GetGold(), gold + 10);
    online->ReceiveCloudStored();
    EXPECT_EQ(online->GetGold(), gold + 10) << "once";

    // Signing out: without a token file a new device player is registered.
    Flow().Logout(false);
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    EXPECT_TRUE(connection.IsSignedOut());
    EXPECT_TRUE(Friends().GetFriends().empty());
    EXPECT_EQ(InfiniteLevelLeaderboard::SignedInSocialUserId(), "");
    ASSERT_TRUE(Run([&] { return PlayerId() != devicePlayer; }));
    EXPECT_EQ(backend().playerCount(), players + 1);
    std::string refreshToken;
    ASSERT_TRUE(SaveFile::ReadEncryptedFile("refTok.json", refreshToken));
    EXPECT_EQ(refreshToken, m_app->GetSession()->GetRefreshToken());
    const std::string secondPlayer = PlayerId();

    // Ann signs in on the new player; her friend Bob plays as the first one.
    Recorder recorder;
    connection.onFriendsFetched.Connect({&recorder, &Recorder::Friends});
    Flow().SignIn();
    ASSERT_TRUE(Run([&] { return SignedInOrSyncing() && Friends().GetFriendByZumelId(devicePlayer); }));
    EXPECT_EQ(PlayerId(), secondPlayer);
    // The profile switched again, to the second player's.
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetKelvaneId(), Engine::String(secondPlayer.c_str()));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"friends 1"});
    ASSERT_EQ(Friends().GetFriends().size(), 2u);
    const Friend* bob = Friends().GetFriendByZumelId(devicePlayer);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->id, Id("bob"));
    EXPECT_NE(bob->picture.url.find("/" + Id("bob") + "/picture?width="), std::string::npos);
    // Neither the social token nor a refresh token reaches a log.
    std::string logs;
    for (const std::string& line : PlayerActivityLog::ReadLines(PlayerActivityLog::kDefaultPath))
        logs += line + "\n";
    if (const auto answer = backend().client()->Get("/_control/logs"); answer && answer->status == 200)
        logs += answer->body;
    else
        ADD_FAILURE() << "the backend's logs could not be read";
    EXPECT_EQ(logs.find("tok-"), std::string::npos);
    EXPECT_EQ(logs.find(refreshToken), std::string::npos);
    EXPECT_FALSE(Engine::Platform::File::Exists("refTok.json"));
    ASSERT_NE(Friends().GetFriend(Id("cat")), nullptr);
    EXPECT_EQ(Friends().GetFriend(Id("cat"))->player.GetOtherPlayerAccountId(), "");
    EXPECT_EQ(Friends().GetFriendByZumelId(""), nullptr);

    // Signing out forgets the friends.
    Flow().Logout(false);
    EXPECT_TRUE(Friends().GetFriends().empty());
    EXPECT_EQ(Friends().GetFriend(Id("bob")), nullptr);
}

// Two other players scored this week on the backend's board. Online with the real board
// shown, the hub hides its rows behind a spinner until the client has taken the board's
// answer, no sooner than a second after opening, and then draws the backend's rows with the
// player's own, which takes the signed-in player's picture by address.
TEST_F(SignInOnlineTest, TheEndlessHubFillsTheWeeksBoardFromTheBackendBehindItsSpinner)
{
    LoginsAs({"bob"});
    const auto newPlayerToken = [] {
        return Testing::Parse(backend().controlPost("/_control/players", "{}").value_or("{}"))["accessToken"].asString();
    };
    const std::string first = newPlayerToken();
    const std::string second = newPlayerToken();
    const auto board = backend().client()->Get("/api/v1/leaderboard?platform=mobile&accessToken=" + first);
    ASSERT_TRUE(board && board->status == 200);
    const std::string week = Testing::Parse(board->body)["id"].asString();
    for (const auto& [token, seed, score] : {std::tuple{first, 27, 900}, std::tuple{second, 31, 400}}) {
        const auto posted = backend().client()->Post(
            "/api/v1/leaderboard/score?platform=mobile&accessToken=" + token,
            R"({"name_seed": )" + std::to_string(seed) + R"(, "leaderboard": ")" + week + R"(", "score": )"
                + std::to_string(score) + "}",
            "application/json");
        ASSERT_TRUE(posted && posted->status == 200);
    }
    InfiniteLevelDataManager& data = InfiniteLevelDataManager::GetInstance();
    const bool weeklyBefore = data.IsWeeklyFeatureEnabled();
    const bool shownBefore = data.IsRealWeeklyLeaderboardShown();
    const auto weekly = [&data](bool _enabled, bool _shown) {
        Json::Value block;
        block["WeeklyFeatureData"]["isEnabled"] = _enabled;
        block["WeeklyFeatureData"]["showRealLeaderboard"] = _shown;
        data.Read(block, Json::Value());
    };
    const std::shared_ptr<void> restore(nullptr, [&](void*) { weekly(weeklyBefore, shownBefore); });
    // The week's board on in the remote settings, which the mode reads again when they come.
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", R"({"updatedAt": 411, "toggles": {"GDPR": false},
        "InfiniteLevel_WeeklyFeatureData": {"WeeklyFeatureData": {"isEnabled": true, "showRealLeaderboard": true}}})",
                                        "application/json"));
    // The frame is read back: the screen is the headless view's size.
    Engine::Platform::ShutdownGraphics();
    Start();
    Flow().SignIn();
    ASSERT_TRUE(Run([&] { return Flow().GetState() == SignInFlow::eSignIn_Syncing || Ended(Flow().GetState()); }));
    ASSERT_TRUE(ConnectionManager::GetInstance().IsConnected());
    ASSERT_TRUE(Run([&] { return Ended(Flow().GetState()); }));
    ASSERT_TRUE(Run([] { return Hud::GetInstance().CanShowScreen(); }));
    ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData().week = int32_t(InfiniteLevelManager::GetCurrentWeek());
    // Whichever came first, the settings or the session, the client takes its first board now.
    weekly(true, true);
    InfiniteLevelLeaderboard& client = m_app->GetComponent<InfiniteLevelManager>()->GetLeaderboard();
    client.RequestLeaderboard("");
    ASSERT_TRUE(Run([&] { return client.GetState() == InfiniteLevelLeaderboard::eIdle; })) << "the first board came";

    auto* hub = Hud::GetInstance().ShowPopup<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(Run([&] { return hub->IsLayoutBound(); }));
    InfiniteLevelLeaderboardScreen* panel = hub->GetPanel();
    ASSERT_NE(panel, nullptr);
    Scene* root = hub->GetLayout();
    auto* pane = dynamic_cast<ScrollPane*>(root->FindDescendant("leaderboard_scrollpane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panel->GetState(), InfiniteLevelLeaderboardScreen::eWaiting);
    EXPECT_TRUE(panel->IsSpinning());
    EXPECT_FALSE(pane->IsVisible());
    // Frames of 16 ms from the opening: the rows come back once the answer is taken and a
    // second has passed, whichever is later.
    int frames = 0;
    bool processed = false;
    ASSERT_TRUE(Run([&] {
        processed = processed || client.IsProcessingResults();
        if (panel->GetState() != InfiniteLevelLeaderboardScreen::eDone) {
            ++frames;
            EXPECT_TRUE(panel->IsSpinning());
            EXPECT_FALSE(pane->IsVisible());
        }
        return panel->GetState() == InfiniteLevelLeaderboardScreen::eDone;
    }));
    EXPECT_TRUE(processed) << "the hub's request was answered";
    // The frame the layout was bound in counted too.
    EXPECT_GT((frames + 1) * 16, 1000) << "refilled no sooner than a second after opening";
    EXPECT_FALSE(panel->IsSpinning());
    EXPECT_TRUE(pane->IsVisible());

    // The backend's two rows, best first with their chests, then the player's.
    std::vector<Engine::Node*> rows;
    for (Engine::Node* row = pane->GetContent()->GetFirstChild(); row != nullptr; row = row->GetNextSibling())
        rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    const auto text = [](Engine::Node* _row, const char* _name) {
        auto* label = dynamic_cast<TextLabel*>(_row->FindDescendant(_name));
        return label != nullptr ? std::string(label->GetText().CStr()) : std::string("<none>");
    };
    EXPECT_EQ(text(rows[0], "meta_player_score"), "900");
    EXPECT_EQ(text(rows[1], "meta_player_score"), "400");
    EXPECT_EQ(text(rows[2], "text_meta_pos"), "..") << "the player has not scored";
    ASSERT_EQ(panel->GetImages().size(), 1u) << "the player's row takes its picture by address";
    int delayed = 0;
    for (Engine::Node* row : rows) {
        Engine::Node* picture = row->FindDescendant("image_meta_player");
        for (Engine::Node* child = picture != nullptr ? picture->GetFirstChild() : nullptr; child != nullptr;
             child = child->GetNextSibling())
            delayed += Engine::IsInstanceOf<Engine::TextureDrawerImageDelayed>(child) ? 1 : 0;
    }
    EXPECT_EQ(delayed, 1) << "a drawer waits for the picture over the player's row";
    // A board shorter than the pane starts below its top and springs back up.
    ASSERT_TRUE(Run([&] { return std::abs(pane->GetContentOffset()) < 1.0f; }));
    // Each row drawn, over the hub's panel: its background and texts change the frame.
    for (size_t row = 0; row < rows.size(); ++row)
        EXPECT_GT(Testing::PixelsDrawnBy(*m_app, rows[row]), 0) << row;
    EXPECT_TRUE(rows[0]->FindDescendant("gold_chest")->IsVisible()) << "the week's best row has its chest";
}

// The map's avatar asks for the signed-in player's picture from the graph, and loses it when
// the player signs out.
TEST_F(SignInOnlineTest, TheMapsAvatarAsksForTheSignedInPlayersPictureUntilTheySignOut)
{
    LoginsAs({"cleo"});
    // The terms stay away: they would take the game back to the title.
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", R"({"updatedAt": 405, "toggles": {"GDPR": false}})",
                                        "application/json"));
    Start();
    Flow().SignIn();
    ASSERT_TRUE(Run([&] { return Flow().GetState() == SignInFlow::eSignIn_Syncing || Ended(Flow().GetState()); }));
    ConnectionManager& connection = ConnectionManager::GetInstance();
    ASSERT_TRUE(connection.IsConnected());
    ASSERT_TRUE(Run([&] { return Ended(Flow().GetState()); }));
    ASSERT_TRUE(Run([] { return Hud::GetInstance().CanShowScreen(); }));
    Hud::GetInstance().Enable();
    Hud::GetInstance().ShowScreenByClassName("MapScreen");
    auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
    ASSERT_NE(map, nullptr);
    const auto avatar = [map]() -> PlayerImageAvatar* {
        MapManager* manager = map->GetMapManager();
        return manager != nullptr && !map->IsStartingUp() ? &manager->GetController().GetPlayerImageAvatar() : nullptr;
    };
    ASSERT_TRUE(Run([&] { return avatar() != nullptr; }));
    const std::string url = avatar()->GetImageUrl();
    EXPECT_NE(url.find(Id("cleo") + "/picture?width="), std::string::npos) << url;
    EXPECT_TRUE(avatar()->GetImageDrawer()->IsVisible()) << "it is fetched when first drawn";

    connection.Disconnect(false);
    ASSERT_NE(avatar(), nullptr);
    EXPECT_EQ(avatar()->GetImageUrl(), "");
    EXPECT_EQ(avatar()->GetImageDrawer()->GetTexture(), nullptr);
    EXPECT_FALSE(avatar()->GetImageDrawer()->IsVisible());
}

TEST_F(SignInOnlineTest, ABackendLoginErrorOtherThanNoPlayerEndsSignedOut)
{
    LoginsAs({"dan"});
    Start();
    backend::Fault refused;
    refused.status = 500;
    refused.times = 0;
    ASSERT_TRUE(backend().addFault(LoginPath(), refused));
    Flow().SignIn();
    ASSERT_TRUE(Run([&] { return Ended(Flow().GetState()); }));
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    EXPECT_TRUE(ConnectionManager::GetInstance().IsSignedOut());
    EXPECT_TRUE(Engine::Platform::File::Exists("refTok.json"));
}

TEST_F(SignInOnlineTest, TheStateSignalsFollowTheirTable)
{
    LoginsAs({"eve"});
    // The friends come late, after the user.
    backend::Fault late;
    late.delayMs = 1500;
    ASSERT_TRUE(backend().addFault("/v2.9/me/friends", late));
    Start();
    ConnectionManager& connection = ConnectionManager::GetInstance();
    Recorder recorder;
    connection.onStateChanged.Connect({&recorder, &Recorder::State});
    connection.onFriendsFetched.Connect({&recorder, &Recorder::Friends});
    connection.onConnectionCompleted.Connect({&recorder, &Recorder::Completed});

    connection.SetState(0);
    recorder.events.clear();
    connection.Disconnect(false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"friends 0", "state 0"}));

    recorder.events.clear();
    EXPECT_TRUE(connection.Connect());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"state 1", "state 1"}));
    // While the social network logs in, another Connect starts nothing.
    recorder.events.clear();
    EXPECT_FALSE(connection.Connect());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"state 1"}));
    // The user loads before the friends: completed with no friends yet.
    ASSERT_TRUE(Run([&] { return connection.IsConnected(); }));
    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[1], "state 3");
    EXPECT_EQ(recorder.events[2], "completed 3 0");
}

TEST_F(SignInOnlineTest, FriendPagesEndWithTheFriendsReadSoFar)
{
    LoginsAs({"fay"});
    Start();
    Flow().SignIn();
    // The sign-in's own fetch is over before the scripted ones start.
    ASSERT_TRUE(Run([&] { return ConnectionManager::GetInstance().GetFriendsFetched() == 1; }));
    const std::string friendsPath = "/v2.9/me/friends";
    const std::string next = environment().parameters().serverUrl + friendsPath + "?page=2";

    struct Case {
        const char* name;
        std::vector<backend::Fault> pages;
        std::vector<std::string> ids;
        bool failed;
    };
    auto body = [](const std::string& _text) {
        backend::Fault fault;
        fault.body = _text;
        return fault;
    };
    backend::Fault broken;
    broken.drop = true;
    const std::string firstPage = R"({"data": [{"id": "1", "name": "First"}, {"id": "1", "name": "Again"},
        {"name": "no id"}, {"id": "2", "name": "Two"}], "paging": {"next": ")" + next + "\"}}";
    const std::vector<Case> cases = {
        {"empty, no next", {body(R"({"data": []})")}, {}, false},
        {"no paging", {body(R"({"data": [{"id": "7"}]})")}, {"7"}, false},
        {"failing second page", {body(firstPage), broken}, {"1", "2"}, false},
        {"second page not JSON", {body(firstPage), body("<html>")}, {"1", "2"}, false},
        {"failing first page", {broken}, {}, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(backend().clearFaults());
        for (const backend::Fault& page : c.pages)
            ASSERT_TRUE(backend().addFault(friendsPath, page));
        ASSERT_TRUE(backend().resetRequestCounts());
        bool done = false;
        bool failed = false;
        Friends().FetchFriendList([&](const FriendListManager::FriendMap&) { done = true; },
                                  [&] { done = failed = true; });
        ASSERT_TRUE(Run([&] { return done; })) << c.name;
        EXPECT_EQ(failed, c.failed) << c.name;
        if (c.failed)
            continue;
        std::vector<std::string> ids;
        for (const auto& [id, entry] : Friends().GetFriends())
            ids.push_back(id);
        EXPECT_EQ(ids, c.ids) << c.name;
        if (const Friend* first = Friends().GetFriend("1"))
            EXPECT_EQ(first->name, "First") << c.name;
        // The backend is asked about the friends even when there are none.
        const std::string query = "/session/1/apps/" + environment().parameters().clientId + "/players/query";
        EXPECT_TRUE(Run([&] { return backend().requestCount(query) > 0 || backend().requestCount(query + "/") > 0; }))
            << c.name;
    }
}

TEST_F(SignInOnlineTest, TheTimeOutEndsASignInAfterItsTimeButNotUnderASystemView)
{
    Start();
    // The frame clock steps 16 ms a frame.
    static uint64_t s_now = 0;
    Engine::SetTickSource([] { return s_now; });
    Engine::Tick();
    auto frames = [&](int _count) {
        for (int frame = 0; frame < _count && Flow().GetState() != SignInFlow::eSignIn_TimedOut; ++frame) {
            s_now += 16;
            Engine::Tick();
            m_app->Update(16.0f);
        }
    };
    Flow().StartTimer(10000.0f);
    auto alert = std::make_shared<Platform::AlertView>("Log in", "");
    Platform::AlertView::SetScriptedAnswers("-");
    alert->Show();
    frames(700);
    EXPECT_NE(Flow().GetState(), SignInFlow::eSignIn_TimedOut);
    alert->DismissWithButton(0);
    frames(620);
    EXPECT_NE(Flow().GetState(), SignInFlow::eSignIn_TimedOut) << "not before its 10000 ms";
    frames(10);
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_TimedOut);
    Platform::AlertView::ClearScriptedAnswers(); // later alerts go to the game's popups again
    Engine::SetTickSource(nullptr);
    Engine::ResetFrameClock();
}

TEST_F(SignInOnlineTest, TheTitlesLoginWaitsForTheInformationScreensAnswer)
{
    LoginsAs({"erin"});
    Start();
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(Run([&] { return hud.CanShowScreen(); }));
    auto* title = dynamic_cast<SignInScreen*>(hud.ShowScreenByClassName("SignInScreen"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(Run([&] { return title->IsLayoutBound() && hud.CanShowScreen(); }));
    const auto informationOnTop = [&] {
        auto* information = dynamic_cast<FacebookInformationScreen*>(hud.GetTopScreen());
        return information != nullptr && information->IsLayoutBound() && hud.CanShowScreen();
    };

    // The remote toggle is on when the settings leave it out, as the backend's do.
    title->OnLoginPressed("");
    ASSERT_TRUE(Run(informationOnTop));
    EXPECT_EQ(title->GetLoginState(), SignInScreen::eLogin_Information);
    EXPECT_NE(Flow().GetState(), SignInFlow::eSignIn_Syncing) << "no login before the answer";
    static_cast<FacebookInformationScreen*>(hud.GetTopScreen())->OnBackPressed();
    ASSERT_TRUE(Run([&] { return title->GetLoginState() != SignInScreen::eLogin_Information; }));
    EXPECT_EQ(title->GetLoginState(), SignInScreen::eLogin_Offered) << "declined: offered again";

    title->OnLoginPressed("");
    ASSERT_TRUE(Run(informationOnTop));
    static_cast<FacebookInformationScreen*>(hud.GetTopScreen())->OnAccept();
    ASSERT_TRUE(Run([&] { return hud.CanShowScreen(); }));
    ASSERT_NE(hud.GetTopScreen(), nullptr);
    EXPECT_EQ(std::string(hud.GetTopScreen()->GetClass()->GetName().CStr()), "SignInPopup")
        << "accepted: the sign-in popup takes over the login";
}

// The remote toggle off: the HUD's sign-in button on the map writes the profile first, and the
// game goes on after the sign-in, not to the screen that blocks an unreadable profile.
TEST_F(SignInOnlineTest, TheHudsSignInWithTheInformationScreenOffSavesFirstAndEndsOnTheMap)
{
    ASSERT_TRUE(backend().client()->Put(
        "/_control/configmaster/app",
        R"({"updatedAt": 2, "toggles": {"GDPR": false, "facebookInformationPopup": false}})", "application/json"));
    LoginsAs({"dan"});
    Start();
    ASSERT_TRUE(Run([] { return !GetAppToggles().facebookInformationPopup; })) << "the remote toggle arrives";
    ASSERT_TRUE(EnterGameFromTitle());
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(Run([&] { return hud.GetCurrentScreenId() == Hud::kMapScreenId && hud.CanShowScreen(); }));
    TQNPlayer* device = ProgressLogic::GetInstance().GetPlayer();
    const std::string file = device->GetSaveFileName().CStr();
    std::remove(file.c_str());
    std::remove((file + ".bak").c_str());
    device->AddTokens("test_played", 7, false);
    const int32_t gold = device->GetGold();

    EXPECT_TRUE(hud.OnConnectedAction());
    ASSERT_NE(hud.GetTopScreen(), nullptr);
    EXPECT_EQ(std::string(hud.GetTopScreen()->GetClass()->GetName().CStr()), "SignInPopup");
    TQNPlayer saved(ProgressLogic::GetInstance().GetWorldDataModel());
    saved.SetKelvaneId(device->GetKelvaneId());
    saved.Load();
    EXPECT_EQ(saved.GetGold(), gold) << "saved before the sign-in";

    ASSERT_TRUE(SignedInAndSynchronised());
    // On with the game: the map, or the title fetching the map's content first.
    const auto shown = [&](const char* _name) {
        const std::vector<Engine::String> names = hud.GetShownNames();
        return std::find(names.begin(), names.end(), Engine::String(_name)) != names.end();
    };
    ASSERT_TRUE(Run([&] { return !shown("SignInPopup") && hud.CanShowScreen(); }));
    EXPECT_FALSE(shown("ForceUpdateScreen")) << "the profile saved before the sign-in is not taken for unreadable";
    EXPECT_TRUE(hud.GetCurrentScreenId() == Hud::kMapScreenId || shown("SignInScreen"));
    GetAppToggles() = AppToggles();
}
