// The application's start against the local backend: a new player is registered
// and its session set, the next start restores it; countdowns follow the backend's clock.
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/Window.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/state/RemoteSettingAt.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletPaymentService.h"
#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/Hivelet/Mailbox.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "platform/gameservice/GameService.h"
#include "platform/services/RunLoop.h"
#include "platform/store/Store.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/ForceUpdateScreen.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "backend/Settings.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/network/Leaderboards/GameServiceViewScreen.h"
#include "testsupport/LocalBackendServer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/Image.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/ContentScreens/SynchronisingPopup.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/application/tests/CrossPromoSheet.h"
#include "source/application/tests/FramePixels.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "source/network/CrossPromo/CrossPromoWidgetDrawer.h"
#include "source/screens/CrossPromo/CrossPromoScreen.h"
#include "platform/video/ClipWriter.h"
#include <json/writer.h>

#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Crosslane_Legacy::Hivelet::HiveletPlatformCpp;
using Crosslane_Legacy::Hivelet::SessionServiceCpp;
using OnlineStartTest = Testing::OnlineApplicationTest;
using Testing::SessionListener;

// Runs two starts over the same temporary folders and the same backend. What the first start
// leaves on disk is all the second has to recognise the player by, so an unchanged player count
// and the same player id show that the session was restored and not registered again.
TEST_F(OnlineStartTest, ANewPlayerIsRegisteredWithItsTokenKeptAndTheNextStartRestoresIt)
{
    // A count that cannot be read becomes -1, so the later checks expect 0. An empty answer does
    // not equal 0 either, so a backend that stops answering fails the test instead of passing it.
    const int64_t playersBefore = backend().playerCount().value_or(-1);
    Start();
    ASSERT_TRUE(m_app->GetSession());
    // The downcast is unchecked: it relies on the application having set a SessionServiceCpp. The
    // assertion above keeps a null session from being dereferenced.
    auto& session = static_cast<SessionServiceCpp&>(*m_app->GetSession());
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), session.GetCloudSession());
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    std::string token;
    // No frame runs between the session being set and this read, so the refresh token has to be in
    // its file by the time the session listeners are told.
    ASSERT_TRUE(GameHelper::ReadEncryptedFile("refTok.json", token));
    EXPECT_EQ(token, session.GetRefreshToken());
    // Kept as a string of its own, because the next Start() ends the application that holds this
    // session. The reference `session` must not be used after that either.
    const std::string playerId = session.GetCurrentPlayer().GetId();

    Start();
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    EXPECT_EQ(m_app->GetSession()->GetCurrentPlayer().GetId(), playerId);
}

// Replaces the session of a running application by hand and checks that the identity and the
// mailbox both move over to the new one.
TEST_F(OnlineStartTest, ANewSessionRestartsTheCloudWrappersAroundIt)
{
    Start();
    // Holding the first cloud session keeps it alive through the change, so its address cannot be
    // reused and the comparison further down really tells two sessions apart.
    const std::shared_ptr<zcs::Session> first = HiveletPlatformCpp::GetIdentity();
    auto* mailbox = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::Mailbox>();
    ASSERT_NE(mailbox, nullptr);
    mailbox->Sync(); // the session's mailbox exists
    // The first session's mailbox is left in the middle of a sync on purpose: the IDLE expected
    // after the change can then not be a leftover of this state.
    EXPECT_EQ(mailbox->GetState(), zcs::Mailbox::SYNCING);
    auto next = std::make_shared<SessionServiceCpp>(restoredSession());
    // The channel is given the address of this local object, so it has to be removed again before
    // the test body ends; the application, and the channel with it, lives on until TearDown.
    SessionListener listener;
    m_app->GetSessionChangedChannel().AddListener(&listener, &SessionListener::On);
    m_app->SetSession(next);
    // No frame has run since SetSession, so the change is announced within the call itself, and
    // once.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(m_app->GetSession(), next);
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), next->GetCloudSession());
    EXPECT_NE(HiveletPlatformCpp::GetIdentity(), first);
    EXPECT_EQ(mailbox->GetState(), zcs::Mailbox::IDLE); // the new session's own
    m_app->GetSessionChangedChannel().RemoveListener(&listener, &SessionListener::On);
}

// Makes the first settings fetch fail, then drops and restores the link and waits for one more
// request to the configuration route. The proof is the backend's request count, not the settings
// themselves.
TEST_F(OnlineStartTest, ALinkGoodEnoughAgainFetchesTheSettingsThatCouldNotBeFetched)
{
    const char* const config = "/configmaster/1/apps/app/config";
    // A document the client refuses: its settings stay unfetched however soon the answer is read.
    const auto refused = backend().client()->Put("/_control/configmaster/app", "not a document", "text/plain");
    // The control route stores the text as it is and answers 204; it is the game that cannot read
    // it as settings later on.
    ASSERT_TRUE(refused && refused->status == 204);
    Start();
    auto frames = [this](auto _condition) { return Frames(_condition); };
    // The start's own request has to be counted before the link changes. Arriving late, it would
    // otherwise pass for the new fetch.
    ASSERT_TRUE(frames([&] { return backend().requestCount(config) >= 1; }));
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    ASSERT_NE(connectivity, nullptr);
    const int64_t before = backend().requestCount(config);
    // Going through no connection first makes the second call a change to a good link whatever the
    // status was before. With one request counted so far, the wait below ends at the second.
    connectivity->SetStatus(Crosslane_Legacy::eConnectionNone);
    connectivity->SetStatus(Crosslane_Legacy::eConnectionWiFi);
    EXPECT_TRUE(frames([&] { return backend().requestCount(config) > before; }));
}

// Sends one event of its own through the game's analytics and reads it back from the backend, so
// the whole way through the uploader is covered.
TEST_F(OnlineStartTest, GameEventsReachTheBackendThroughTheKitsAnalyticsWithTheInstallationId)
{
    Start();
    // Sent before EventsAtBackend, whose sixty filler events then push this one out with a full
    // batch.
    ClientSideAnalytics::GetInstance().SendEvent("road_check", {{"source", "game"}});
    const std::string installationId = LocalDataStore::GetInstance().GetGeneratedUserId();
    const auto events = EventsAtBackend("road_check");
    // An assertion, not an expectation, since the next line reads the first element.
    ASSERT_EQ(events.size(), 1u);
    // A copy that can be changed, because operator[] does not work on a const map. A parameter
    // that is missing reads as an empty string and fails its own check, while the others are still
    // made.
    std::map<std::string, std::string> parameters = events[0];
    // The game's common parameters travel with it.
    EXPECT_EQ(parameters["source"], "game");
    EXPECT_EQ(parameters["installation_id"], installationId);
    EXPECT_EQ(parameters["game_mode"], "saga");
    EXPECT_EQ(parameters["cap_life"], "5");
}

// Plays a trip to the background and back without waiting: the recorded end of the session is
// moved into the past by hand before the application becomes active again.
TEST_F(OnlineStartTest, TheAnalyticsSessionEndsInTheBackgroundAndItsReportReachesTheBackendBackInTheForeground)
{
    Start();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // A start time that is easy to recognise, so the report of this session can be told from any
    // other the start may have sent.
    player.sessionStartTime = 1000;
    m_app->OnResignActive();
    // Zero stands for a session that has not ended. The assertion also keeps the unsigned
    // subtraction below from starting at zero and wrapping round.
    ASSERT_NE(player.sessionEndTime, 0u) << "the background ends the session";
    // Away long enough for the session to count as over.
    const uint32_t end = player.sessionEndTime - 20;
    // An end recorded as 5000 becomes 4980, and 4980 is then what the report must carry. The value
    // is kept in `end`, because becoming active sets the field back to 0.
    player.sessionEndTime = end;
    m_app->OnBecomeActive();
    EXPECT_EQ(player.sessionEndTime, 0u) << "the foreground starts a new session";
    // Serves twice: it tells EventsAtBackend when to stop waiting, and it checks the result.
    const auto reported = [&](const EventParameters& _report) {
        return _report.at("start_time") == "1000" && _report.at("end_time") == std::to_string(end);
    };
    const auto reports = EventsAtBackend("session_account", reported);
    // Needed although the wait used the same condition: at its deadline EventsAtBackend returns
    // the events it had, so a list that is not empty does not prove that the right report came.
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), reported));
}

// Unlocks the same achievement twice and expects a single event, which carries the achievement's
// name and not the id it was unlocked by.
TEST_F(OnlineStartTest, AnAchievementCompletedOnceReachesTheBackendUnderItsName)
{
    Start();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.UnlockAchievement("007");
    // No frame runs between the two calls, so the second one meets an achievement that the first
    // has already completed.
    player.UnlockAchievement("007");
    const auto events = EventsAtBackend("achievement_complete");
    ASSERT_EQ(events.size(), 1u) << "completed once";
    EXPECT_EQ(events[0].at("ach_name"), "CompleteTwo");
    // An achievement without a reward still sends both reward parameters, as empty text and as
    // "0". Left out, they would make at() throw.
    EXPECT_EQ(events[0].at("ach_reward_type"), "");
    EXPECT_EQ(events[0].at("ach_reward_quantity"), "0");
}

// Follows two waits after the session: the payment service finishing its start, and the
// application noticing that the store is ready. The activity log then shows the order in which the
// start-up steps ended.
TEST_F(OnlineStartTest, ThePaymentServiceIsInitialisedAFewFramesAfterTheSession)
{
    Start();
    auto* payment =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::HiveletPaymentService>();
    ASSERT_NE(payment, nullptr);
    // Looked at straight after Start(), before any further frame can finish the initialisation.
    EXPECT_TRUE(payment->IsInitialising()) << "started with the session";
    Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
    ASSERT_NE(store, nullptr);
    // The store's side: its products are answered as a device's store would.
    EXPECT_TRUE(Frames([&] {
        // Asked again on each pass, since the test cannot know in which frame the service places
        // its products request.
        store->AnswerProductsRequests();
        return payment->IsInitialised() && !payment->IsInitialising();
    }));
    // The application's wait on the store ends once it answers ready, after the whole start-up.
    ASSERT_TRUE(Frames([&] { return m_app->IsStoreReady(); }));
    // A reference to the log's own lines. No frame runs from here on, so the list does not grow
    // and the iterators taken from it stay valid.
    const std::vector<std::string>& lines = m_app->GetComponent<PlayerActivityLog>()->GetLines();
    const auto ready = std::find_if(lines.begin(), lines.end(), [](const std::string& _line) {
        return _line.find(": Startup: store ready") != std::string::npos;
    });
    ASSERT_NE(ready, lines.end());
    // IsStoreReady() held over several frames must not log the line again: exactly one line in the
    // whole log may name it.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& _line) { return _line.find("store ready") != std::string::npos; }),
              1);
    // Searches only the lines before the store's, so a first screen that was logged after the
    // store became ready would fail here.
    EXPECT_TRUE(std::any_of(lines.begin(), ready, [](const std::string& _line) {
        return _line.find(": Startup: first screen") != std::string::npos;
    }));
}

// Bought in the store itself, a promoted product is heard of, answered and paid out as a
// purchase made in the game.
TEST_F(OnlineStartTest, AProductTheStorePromotesIsBoughtThroughTheGame)
{
    Start();
    Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
    ASSERT_NE(store, nullptr);
    // The promotion has to wait until the application's own store start-up is over, with the
    // products answered.
    ASSERT_TRUE(Frames([&] {
        store->AnswerProductsRequests();
        return m_app->IsStoreReady();
    }));
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Read before the purchase. The check is for more gold than this and not for an exact sum, so
    // it does not depend on the size of the pack.
    const int32_t before = player.GetGold();
    ASSERT_TRUE(store->StartStorePurchase("kelvane.gold_pack_1"));
    // The store places the payment once the game said yes; the user pays.
    bool paid = false;
    // CompletePurchase is tried each frame until there is a payment to complete. `paid` remembers
    // the success, because Frames evaluates its condition once more after its loop ends: without
    // it a second purchase would be attempted, and its result would be the one returned.
    ASSERT_TRUE(Frames([&] { return paid = paid || store->CompletePurchase(Kelvane::Store::TransactionState::Purchased); }));
    EXPECT_TRUE(Frames([&] { return player.GetGold() > before; }));
    auto* payment =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::HiveletPaymentService>();
    EXPECT_EQ(payment->GetPromotedInAppPurchaseService()->GetState(),
              Crosslane_Legacy::Hivelet::PromotedInAppPurchaseService::PurchaseArrived)
        << "its service heard of it";
}

// Starts twice: without an app id there is no social network at all, and with one the login is
// scripted and answered by the backend's graph.
TEST_F(OnlineStartTest, ASocialAppIdBringsTheSocialNetworkWhichSignsInAgainstTheBackendsGraph)
{
    using Crosslane_Legacy::SocialService;
    Start();
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<SocialService>();
    ASSERT_NE(social, nullptr);
    EXPECT_EQ(social->GetSocialNetwork(), nullptr);

    // The graph answers at the backend's own address when no other is set.
    ASSERT_TRUE(backend().controlPost("/_control/graph/users", R"({"token": "tok-start", "id": "g-start"})"));
    const std::string script = (m_folders.Root() / "social_login.txt").string();
    // The token is the one registered for the graph user above; that is what turns this login into
    // the user "g-start".
    Engine::Testing::TempFolders::Put(script, "success tok-start user_friends 3600\n");
    // Sets the variables for as long as it lives. A failed assertion leaves the test body early,
    // and the destructor still removes them, which the fixture's TearDown does not do.
    struct SocialSettings {
        explicit SocialSettings(const std::string& _script)
        {
            setenv("KELVANE_SOCIAL_APP_ID", "app1", 1);
            setenv("KELVANE_SOCIAL_LOGIN", _script.c_str(), 1);
        }
        ~SocialSettings()
        {
            unsetenv("KELVANE_SOCIAL_APP_ID");
            unsetenv("KELVANE_SOCIAL_LOGIN");
        }
    } settings(script);
    // The variables are in place before this start, as the network is made while the application
    // starts.
    Start();
    // Looked up again, because the pointer from before was taken during the application that has
    // just been ended.
    social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<SocialService>();
    ASSERT_NE(social->GetSocialNetwork(), nullptr);
    social->Login({"user_friends"});
    // The host drains the main run loop, where the SDK's answers arrive, every frame.
    ASSERT_TRUE(Frames([&] {
        // Frames only updates the application, so without this call the login's answer would stay
        // in the queue and the wait would run to its deadline.
        Platform::RunLoop::Main().Drain();
        return social->GetState() == SocialService::eLoggedIn;
    }));
    social->LoadCurrentUser();
    ASSERT_TRUE(Frames([&] { return social->GetCurrentUser() != nullptr; }));
    EXPECT_EQ(social->GetCurrentUser()->GetId(), "g-start");
    EXPECT_TRUE(std::filesystem::exists(m_folders.Documents() / "social_token.json"));
}

// Binds one timer to the same end time before and after synchronisation and reads the hours it
// shows, with the two clocks set far enough apart to give different numbers.
TEST_F(OnlineStartTest, CountdownsReadTheBackendsClockOnceTheTimeServiceHasSynchronisedAndNotAfterShutdown)
{
    // The backend's clock runs two hours ahead of the device's.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":7200})", "application/json"));
    // The pointer is static and shared by all timers, so one left behind by an earlier application
    // would show here.
    EXPECT_EQ(TimerWidget::s_serverTime, nullptr);
    Start();
    ASSERT_NE(TimerWidget::s_serverTime, nullptr);
    auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                     ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
    ASSERT_NE(time, nullptr);

    // A dialog built by hand with the five labels the timer is given to fill, so no layout file
    // has to be loaded.
    Engine::SharedPtr<Dialog> panel(new Dialog("timer"));
    for (const char* name : {"text_days_number", "text_hours_number", "text_mins_number", "text_colon1", "text_colon2"})
        panel->AddWidget(new TextLabel(name, "", uint32_t(0), TextLabel::kCentre));
    // Within the last day the first label holds the hours.
    auto hours = [&panel] {
        return std::string(static_cast<TextLabel*>(panel->FindWidget("text_days_number"))->GetText().CStr());
    };
    // Five and a half hours away by the device's clock, three and a half by the backend's.
    const uint32_t end = uint32_t(Engine::Time::Now()) + 5 * 3600 + 1800;
    TimerWidget timer(TimerWidget::kServerTime);
    // Synchronisation may already have happened during Start(), and then the device clock can no
    // longer be observed; the check is made only when there is still time for it.
    if (!time->IsNetworkTimeSynced()) {
        timer.Bind(panel.Get(), end, "");
        EXPECT_EQ(hours(), "05") << "the device clock before synchronisation";
    }
    ASSERT_TRUE(Frames([time] { return time->IsNetworkTimeSynced(); }));
    timer.Bind(panel.Get(), end, "");
    // 5 h 30 min is 19800 seconds; less the skew of 7200 that leaves 12600, or 3 h 30 min. The
    // half hour on top keeps the number at 03 while the wait above takes its seconds.
    EXPECT_EQ(hours(), "03");

    // Ends the application while the timer still exists, since the static pointer has to be
    // cleared by the application and not by the timer.
    m_app.reset();
    EXPECT_EQ(TimerWidget::s_serverTime, nullptr);
    // Puts the clock back for the tests that follow: the fixture's SetUp deletes the app
    // configuration, but not this setting.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":0})", "application/json"));
}

namespace {

// Null whenever another screen is on top, or none. The tests therefore ask again in every frame
// and check the result before using it.
SignInScreen* Title()
{
    return dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
}

bool PlayShown(const SignInScreen& _title)
{
    return _title.IsPlayShown();
}

} // namespace

// Lets the title's start-up sequence run to its end with nothing for it to download and checks
// that each part still counts as done.
TEST_F(OnlineStartTest, TheTitleRunsItsStartUpDownloadsAndChecksThenShowsPlay)
{
    // A minimum of 1.0.0 lets the application pass; the same document with 1.0.1 blocks it in the
    // update test below. The empty list of levels still has to be reported as done.
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                        R"({"updatedAt": 400, "toggles": {"GDPR": false}, "version": {"minimum": {"major": 1, "minor": 0, "micro": 0}},
                                            "ab_extraassets": {"levels": []}})",
                                        "application/json"));
    Start();
    // The terms stay away: the way to the title is short. The downloads are not on the backend: failed answers move the sequence on like good ones.
    ASSERT_TRUE(Frames([] { return Title() != nullptr && Title()->GetStartupStep() == SignInScreen::kStartupDone; }));
    EXPECT_GE(backend().requestCount("/configmaster/1/apps/app/config"), 1);
    EXPECT_GE(backend().requestCount("/apdrive/2/apps/app/assets"), 1) << "the first downloads were asked for";
    EXPECT_TRUE(Title()->GetStartupSequence().AreExtraLevelsDone());
    EXPECT_TRUE(PlayShown(*Title()));
}

// With no game service of the platform's, ours stands in signed in as the device's player: once
// the game has signed in to it, the title's button opens the game-services popup and its buttons
// open the service's views.
TEST_F(OnlineStartTest, TheTitlesGameServicesButtonOpensThePopupAndTheServicesViews)
{
    using View = GameService::Service::ViewState;
    // Makes sure that the service found after Start() is the one the application brought along.
    ASSERT_EQ(GameService::Service::GetShared(), nullptr);
    setenv("KELVANE_REACHABILITY", "wifi", 1);
    // A shared_ptr runs its deleter even when it holds null, so this removes the variable at the
    // end of the test, also when an assertion leaves early. A unique_ptr would not call it.
    const std::shared_ptr<void> reachability(nullptr, [](void*) { unsetenv("KELVANE_REACHABILITY"); });
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", R"({"updatedAt": 412, "toggles": {"GDPR": false}})",
                                        "application/json"));
    Start();
    GameService::Service* service = GameService::Service::GetShared();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->IsAuthenticated());
    // As the map does online.
    GameServicesManager::GetInstance().Authenticate();
    ASSERT_TRUE(GameServicesManager::GetInstance().IsSignedIn());
    ASSERT_TRUE(Frames([] { return Title() != nullptr && Title()->GetStartupStep() == SignInScreen::kStartupDone
                                   && Hud::GetInstance().CanShowScreen(); }));
    // Sends the button's signal directly, without a tap at a position, so callers wait until the
    // screen is ready. A failed assertion in here ends the lambda and not the test.
    const auto click = [](Engine::Node* _node) {
        auto* button = dynamic_cast<Button*>(_node);
        ASSERT_NE(button, nullptr);
        button->m_clickSignal.Emit(button->GetName());
    };
    click(Title()->GetLayout()->FindDescendant("button_game_centre"));
    GUIScreen* popup = nullptr;
    ASSERT_TRUE(Frames([&] {
        // Looked up anew each frame, as the popup opens some frames after the click. It is
        // recognised by its class name, and its buttons can be found only once the layout is
        // bound.
        popup = dynamic_cast<GUIScreen*>(Hud::GetInstance().GetTopScreen());
        return popup != nullptr && popup->GetClass()->GetName() == "GameServicesPopup" && popup->IsLayoutBound();
    }));
    // The same popup serves both rounds, so each round must end with the service's view closed and
    // this popup back on top.
    for (const auto& [name, view] : {std::pair{"achievements_button", View::Achievements},
                                     std::pair{"leaderboards_button", View::Leaderboards}}) {
        click(popup->GetLayout()->FindDescendant(name));
        // Checked with no frame in between: the service knows its view at once, while the screen
        // that draws it is waited for below.
        EXPECT_EQ(service->GetPresentedView(), view) << name;
        // Drawn as the game's own popup, with what a player reads and not the service's ids.
        GameServiceViewScreen* shown = nullptr;
        ASSERT_TRUE(Frames([&] {
            shown = dynamic_cast<GameServiceViewScreen*>(Hud::GetInstance().GetTopScreen());
            return shown != nullptr && shown->IsLayoutBound() && Hud::GetInstance().CanShowScreen();
        })) << name;
        for (const std::string& fault : Testing::TextFaults(*shown))
            ADD_FAILURE() << name << ": " << fault;
        // The rows of scores belong to the leaderboards; the achievements view is checked for its
        // texts alone.
        if (view == View::Leaderboards) {
            auto* first = dynamic_cast<TextLabel*>(shown->GetLayout()->FindDescendant("text_name_0"));
            auto* value = dynamic_cast<TextLabel*>(shown->GetLayout()->FindDescendant("text_value_0"));
            ASSERT_TRUE(first != nullptr && value != nullptr);
            EXPECT_EQ(std::string(first->GetShownText().CStr()), "Stars");
            EXPECT_EQ(std::string(value->GetShownText().CStr()), "No score yet") << "a board never played";
        }
        // The X finishes the service's view and the popup that opened it comes back.
        click(shown->GetLayout()->FindDescendant("button_close"));
        EXPECT_FALSE(service->GetPresentedView().has_value()) << name;
        // Waiting for the very same object shows that the popup was kept and not made again, which
        // the click of the next round depends on.
        ASSERT_TRUE(Frames([&] { return Hud::GetInstance().CanShowScreen() && Hud::GetInstance().GetTopScreen() == popup; }))
            << name;
    }
    m_app.reset();
    EXPECT_EQ(GameService::Service::GetShared(), nullptr) << "the application's own went with it";
}

// Offers a minimum version one step above the application's and checks that the update popup stays
// on top while the title's sequence stands still behind it.
TEST_F(OnlineStartTest, ARemoteMinimumAboveTheAppBlocksTheTitleBehindTheUpdatePopup)
{
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                        R"({"updatedAt": 401, "toggles": {"GDPR": false}, "version": {"minimum": {"major": 1, "minor": 0, "micro": 1}}})",
                                        "application/json"));
    Start();
    ASSERT_TRUE(Frames([] { return dynamic_cast<ForceUpdateScreen*>(Hud::GetInstance().GetTopScreen()) != nullptr; }));
    auto* update = dynamic_cast<ForceUpdateScreen*>(Hud::GetInstance().GetTopScreen());
    // The popup is on top now, so the title has to be fetched from the HUD's cache by its name.
    auto* title = dynamic_cast<SignInScreen*>(Hud::GetInstance().FindCachedScreen("SignInScreen"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(update->HandleBack()) << "the back key is taken";
    for (int i = 0; i < 60; ++i)
        m_app->Update(16.0f);
    // Sixty updates of 16 ms, close to one second of game time, come after the back key. The same
    // object on top shows both that it did not close and that no second one was put over it.
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), update) << "never closes, and is not opened twice";
    // Read after those frames, so the sequence has stopped at this step and is not just passing
    // through it.
    EXPECT_EQ(title->GetStartupStep(), 3);
    EXPECT_FALSE(title->IsPlayShown());
}

// Lists one ordinary level and one whose path climbs out of the levels folder. The first must be
// on disk once the start-up is done, the second must not be written.
TEST_F(OnlineStartTest, TheExtraLevelsAreInPlaceWhenTheSequenceGoesOnAndAPathAmongThemIsRefused)
{
    // Removes files put by earlier tests, so what arrives can only be what is put here.
    ASSERT_TRUE(backend().clearAssets());
    ASSERT_TRUE(backend().putAsset("level_9001.txt", "an extra level"));
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                        R"({"updatedAt": 402, "toggles": {"GDPR": false},
                                            "ab_extraassets": {"levels": ["level_9001.txt", "../level_9002.txt"]}})",
                                        "application/json"));
    Start();
    ASSERT_TRUE(Frames([] { return Title() != nullptr && Title()->GetStartupStep() == SignInScreen::kStartupDone; }));
    // A fresh profile has no levels folder: the download made it and put the file there.
    const std::filesystem::path folder = m_folders.Caches() / WorldDataModel::GetLevelsFolder(1);
    EXPECT_EQ(Engine::Testing::TempFolders::Get(folder / "level_9001.txt"), "an extra level");
    // Joined to the levels folder, "../level_9002.txt" would land one folder higher, and that is
    // the place looked at.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "level_9002.txt"));
    // The refused entry does not hold up the sequence: Play is shown as usual.
    EXPECT_TRUE(PlayShown(*Title()));
}

namespace {

// Presses Play through its signal. An assertion that fails here only ends this helper, so the
// caller goes on and fails at its next wait.
void PressPlay(SignInScreen& _title)
{
    // "button_play" names a dialog and the real button lies inside it, hence the search in two
    // steps.
    auto* dialog = dynamic_cast<Dialog*>(_title.GetLayout()->FindWidget("button_play"));
    auto* play = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget("play_button")) : nullptr;
    ASSERT_NE(play, nullptr);
    play->m_clickSignal.Emit(play->GetName());
}

// The synchronising popup's counter at each area pack installed while it is open.
struct Counter : Crosslane_Legacy::SignalListener {
    // Runs inside the area manager's signal. Reports of other states, such as progress, are passed
    // over, and so is a popup that has no counter text yet.
    void OnChanged(DLCAssetInfo& _pack)
    {
        if (_pack.m_state != DLCManager::ePackState_Installed || popup->GetProgressText() == nullptr)
            return;
        // Copied as text, because the popup closes soon after the last pack and the test reads the
        // list only then.
        texts.emplace_back(popup->GetProgressText()->GetText().CStr());
        const Engine::Rect rect = popup->GetFillBar()->GetContentRect();
        const float width = (rect.maxX - rect.minX) * popup->GetFillBar()->GetTransform()->GetScale().x;
        // The position is taken as the bar's centre, so half the scaled width leads to its left
        // edge. With a content width of 200, scale 0.5 at x 150 and scale 1 at x 200 both give
        // 100: the bar grew to the right only.
        leftEdges.push_back(popup->GetFillBar()->GetTransform()->GetPosition().x - width / 2.0f);
    }
    // Not owned, and used without a null check, so it has to be set before the listener is
    // connected.
    SynchronisingPopup* popup = nullptr;
    std::vector<std::string> texts;
    std::vector<float> leftEdges;
};

} // namespace

// Puts the two missing areas on the content server, presses Play and records what the popup shows
// as each pack is installed, up to the moment the map opens.
TEST_F(OnlineStartTest, PlayFetchesTheMissingAreasBehindACountingPopupAndThenOpensTheMap)
{
    ASSERT_TRUE(backend().clearAssets());
    // A new player is in area 1, which ships; areas 2 and 3 come from the content server.
    ASSERT_TRUE(Testing::PutMapAreas(backend()));
    // The terms stay away: the way to the title is short.
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", R"({"updatedAt": 403, "toggles": {"GDPR": false}})",
                                        "application/json"));
    Start();
    ASSERT_TRUE(Frames([] { return Title() != nullptr && PlayShown(*Title()) && Hud::GetInstance().CanShowScreen(); }));
    auto* areas = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCManager>();
    ASSERT_NE(areas, nullptr);
    Counter counter;
    SignInScreen* title = Title();
    PressPlay(*title);
    ASSERT_TRUE(Frames([title] { return title->GetSyncPopup() != nullptr; }));
    SynchronisingPopup* popup = title->GetSyncPopup();
    ASSERT_TRUE(Frames([popup] { return popup->IsLayoutBound(); }));
    // Listening after the popup, so its counter has moved when this listener hears; the last
    // pack ends the request, and the popup counts it as it starts to close.
    counter.popup = popup;
    areas->m_onPackStateChanged.Connect({&counter, &Counter::OnChanged});
    // Two areas are missing, so the counter starts at none of two. It is read before the next
    // frame can bring in a pack.
    EXPECT_EQ(std::string(popup->GetProgressText()->GetText().CStr()), "0/2");
    const float startX = popup->GetFillStartX();
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kMapScreenId; }));
    // The counter is a local object and the manager outlives it here, so the same pair of object
    // and method is taken out again once the map is up.
    areas->m_onPackStateChanged.Disconnect({&counter, &Counter::OnChanged});
    EXPECT_EQ(counter.texts, (std::vector<std::string>{"1/2", "2/2"}));
    // Asserted first, since the loop compares every edge with front(), which an empty list does
    // not have.
    ASSERT_EQ(counter.leftEdges.size(), 2u);
    for (const float left : counter.leftEdges)
        EXPECT_NEAR(left, counter.leftEdges.front(), 0.01f) << "the bar grows to the right from " << startX;
    EXPECT_EQ(title->GetDownloadResult(), 0);
}

// The counterpart of the test above: with no area on the content server the request fails, and the
// player has to end up back on the title with Play still there.
TEST_F(OnlineStartTest, AMapContentRequestThatFailsShowsTheFailurePopupAndKeepsTheTitle)
{
    // Nothing is put after this, so areas 2 and 3 are asked for and not found.
    ASSERT_TRUE(backend().clearAssets());
    // The terms stay away: the way to the title is short.
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", R"({"updatedAt": 403, "toggles": {"GDPR": false}})",
                                        "application/json"));
    Start();
    ASSERT_TRUE(Frames([] { return Title() != nullptr && PlayShown(*Title()) && Hud::GetInstance().CanShowScreen(); }));
    SignInScreen* title = Title();
    PressPlay(*title);
    ASSERT_TRUE(Frames([title] { return title->GetFailurePopup() != nullptr && Hud::GetInstance().CanShowScreen(); }));
    NoConnectionPopup* popup = title->GetFailurePopup();
    // The request's result is 0 when every area arrived, as in the test above.
    EXPECT_EQ(title->GetDownloadResult(), 2) << "a waited-for area failed";
    EXPECT_EQ(popup->GetVariant(), NoConnectionPopup::eVariant_NoConnection);
    auto* main = dynamic_cast<Dialog*>(popup->GetLayout()->FindWidget("main"));
    auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_update")) : nullptr;
    ASSERT_NE(button, nullptr);
    button->m_clickSignal.Emit(button->GetName());
    // Closing takes some frames; the title counts as free again only when it has let go of the
    // popup and the HUD could show another screen.
    ASSERT_TRUE(Frames([title] { return title->GetFailurePopup() == nullptr && Hud::GetInstance().CanShowScreen(); }));
    // A few more frames, so that a late move to the map or a second popup would be seen.
    for (int i = 0; i < 30; ++i)
        m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), title) << "a failure keeps the player on the title";
    EXPECT_TRUE(title->IsPlayShown());
}

// Needs no fixture: it has a server of its own and judges the run from outside, by the backend's
// request counts and a picture of the screen.
TEST(OnlineStartHeadless, ARunAgainstTheBackendEndsItsStartUpOnTheTitleWithPlayShown)
{
    testsupport::LocalBackendServer plain(testsupport::LocalBackendServer::Transport::Http);
    ASSERT_TRUE(plain.start());
    // Put before the game is run, since the settings are fetched during its start-up.
    ASSERT_TRUE(plain.client()->Put("/_control/configmaster/app", R"({"updatedAt": 404, "toggles": {"GDPR": false}})",
                                    "application/json"));
    // The settings travel as one text of NAME="value" pairs with a space at the end, so that more
    // text can follow it.
    const std::string environment = "KELVANE_SERVER_URL=\"" + plain.baseUrl()
        + "\" KELVANE_CLIENT_ID=app KELVANE_CLIENT_SECRET=\"" + backend::Settings().clientSecret + "\" ";
    // Half a second after the title logs "Play is shown", its button has settled.
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame(Testing::UntilLogged("Title: Play is shown"), image, environment));
    EXPECT_GE(plain.requestCount("/configmaster/1/apps/app/config"), 1);
    EXPECT_GE(plain.requestCount("/apdrive/2/apps/app/assets"), 1) << "the start-up downloads were asked for";
    // "Play" in dark letters on its button (design row 560, 40 lower on the shot), and the
    // waiting spinner gone from under the login button: the title's green shows there.
    EXPECT_LT(Testing::DarkestInRow(image, 600, 280, 360), 200) << "Play";
    // Green has to lead blue by more than 10: 120 against 100 passes, 105 against 100 does not, so
    // a grey or white spinner at this spot would fail.
    const uint8_t* spinner = image.At(320u, 860u);
    EXPECT_GT(spinner[1], spinner[2] + 10) << "no spinner";
}

// Moves the backend's clock to another day and follows the endless level's record from the title,
// where it has no day yet, to the map, where it takes the backend's.
TEST_F(OnlineStartTest, TheEndlessLevelsDayTurnsOnTheMapByTheBackendsClockWithTheRemoteData)
{
    ASSERT_TRUE(backend().clearAssets());
    ASSERT_TRUE(Testing::PutMapAreas(backend()));
    // Three days ahead: the day the mode turns to is the backend's, not the device's.
    constexpr uint32_t kSkew = 3 * 86400;
    ASSERT_TRUE(backend().client()->Put("/_control/settings", "{\"clockSkew\": " + std::to_string(kSkew) + "}",
                                        "application/json"));
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                        R"({"updatedAt": 404, "toggles": {"GDPR": false, "brindle": true},
                                            "InfiniteLevel_TicketData": {"TicketData": {"freeTickets": 4}}})",
                                        "application/json"));
    Start();
    ASSERT_TRUE(Frames([] { return Title() != nullptr && PlayShown(*Title()) && Hud::GetInstance().CanShowScreen(); }));
    // Asks the player's data anew at each call, so the waits below see the record change.
    const auto record = [] { return ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData(); };
    EXPECT_EQ(InfiniteLevelDataManager::GetInstance().GetTicketData().freeTickets, 4) << "the remote block";
    EXPECT_EQ(record().day, -1) << "the day waits for the map";
    // Noted before the map opens, because the remote tickets are checked against this number
    // afterwards.
    const int32_t tickets = ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelTickets();

    PressPlay(*Title());
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kMapScreenId; }));
    // The map can be up before the server's time is known, so the day gets a wait of its own.
    ASSERT_TRUE(Frames([&] { return record().day != -1; }));
    auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                     ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->IsSynced()) << "online, the day waits for the server's time";
    EXPECT_EQ(record().day, int16_t(Engine::Time::GetDate(time->GetServerTime()).m_dayOfYear));
    // With the device on day 100 the backend is on day 103. Near the end of a year the number
    // starts again from the beginning, but it still differs from the device's.
    EXPECT_NE(record().day, int16_t(Engine::Time::GetDate(Engine::Time::Now()).m_dayOfYear));
    EXPECT_GE(record().background_identifier, 1);
    // The remote number of 4 fills up and never takes away: 2 tickets become 4, while 6 stay 6.
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelTickets(), std::max(tickets, 4));
    const LeaderboardResult* practice =
        HiveletLeaderBoardManager::GetInstance().GetNamedEntry(InfiniteLevelUtils::kCurrentBoard);
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->GetEntries().size(), 20u);
    // Sets the shared backend's clock right again, as the countdown test does.
    ASSERT_TRUE(backend().client()->Put("/_control/settings", R"({"clockSkew":0})", "application/json"));
}

// The game's window follows "ads"."hivelet"."enabled": off, no provider asks the ads
// backend for anything; on, the backend provider is made, its placements are
// configured with the backend session, and the manager shows the backend's adverts.
TEST_F(OnlineStartTest, TheWindowsBackendAdvertProviderFollowsTheRemoteSwitch)
{
    // Gives three answers: 1 for on, 0 for off and -1 while there is no boolean at that place.
    // Waiting for 0 therefore means that the switch has really arrived as off, not that the
    // settings are still missing.
    const auto enabled = [] {
        const Json::Value& value = RemoteSettingAt({"ads", "hivelet", "enabled"});
        return value.isBool() ? int(value.asBool()) : -1;
    };
    ASSERT_TRUE(backend().client()->Put(
        "/_control/configmaster/app", R"({"updatedAt": 405, "ads": {"hivelet": {"enabled": false}}})", "application/json"));
    Start();
    ASSERT_TRUE(Frames([&] { return enabled() == 0; })) << "the remote switch arrives";
    Window* window = Window::GetGameWindow();
    ASSERT_NE(window, nullptr);
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    ASSERT_NE(adverts, nullptr);
    EXPECT_TRUE(adverts->GetProviders().empty());
    // Clears the counts after the start, so the zero expected below covers the session's start and
    // the 120 frames that follow it.
    ASSERT_TRUE(backend().resetRequestCounts());
    Hud::GetInstance().StartGameSession();
    for (int frame = 0; frame < 120; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(backend().requestCount("/ads/1.0/ad"), 0) << "no provider requests an advert";

    // Changed while the first application still runs; it is the second start further down that has
    // to come up with the provider.
    ASSERT_TRUE(backend().client()->Put(
        "/_control/configmaster/app", R"({"updatedAt": 406, "ads": {"hivelet": {"enabled": true}}})", "application/json"));
    // The free-lives video of the ads backend, a clip of its media route, scripted before the
    // game asks for it.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
    const std::filesystem::path clip = m_folders.Root() / "clip.mp4";
    std::string error;
    // Six seconds long, the same as the duration given in the advert's document below.
    ASSERT_TRUE(Platform::WriteClip(clip.string(), 6.0, false, error)) << error;
    std::ifstream clipFile(clip, std::ios::binary);
    ASSERT_TRUE(backend().client()->Put("/_control/ads/media/clip.mp4",
                                        std::string{std::istreambuf_iterator<char>(clipFile), std::istreambuf_iterator<char>()},
                                        "video/mp4"));
    const std::string base = backend().baseUrl();
    Json::Value answer;
    answer["type"] = "ad";
    answer["adType"] = "interstitial";
    answer["contentType"] = "vast";
    // The flag is the text "true" and not a JSON boolean, unlike the remote switch above.
    answer["rewardable"] = "true";
    // The backend's address is spliced in at three places, for the impression, the start event and
    // the clip, so that everything the video asks for comes back to this backend.
    answer["content"] = R"(<?xml version="1.0" encoding="UTF-8"?><VAST version="3.0"><Ad id="lives"><InLine>
        <AdSystem>ours</AdSystem><Impression>)" + base + R"(/ads/pixel/impression</Impression><Creatives><Creative>
        <Linear><Duration>00:00:06</Duration><TrackingEvents><Tracking event="start">)" + base
                        + R"(/ads/pixel/start</Tracking></TrackingEvents><MediaFiles>
        <MediaFile delivery="progressive" type="video/mp4" width="64" height="48">)" + base
                        + R"(/ads/media/clip.mp4</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)";
    Json::Value script;
    script["placement"] = "RewardVideo.ExtraLives";
    script["answers"].append(answer);
    ASSERT_TRUE(backend().controlPost("/_control/ads/fixtures", Json::FastWriter().write(script)));
    // The application has to end before the graphics it draws with are shut down; Start() then
    // brings up both afresh.
    m_app.reset();
    // The frame is read back: the screen is the headless view's size.
    Engine::Platform::ShutdownGraphics();
    Start();
    ASSERT_TRUE(Frames([&] { return enabled() == 1; }));
    // Fetched again, since the window above belonged to the application that was ended.
    window = Window::GetGameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetBackendProvider(), nullptr);
    EXPECT_TRUE(window->ArePlacementsSetUp()) << "the backend session runs";
    EXPECT_EQ(window->GetBackendProvider()->GetRequestedPlacement(), "RewardVideo.rainbowBubbleVoucher");
    // Exactly one provider, the window's own: a second one, or the same one registered twice,
    // would fail.
    EXPECT_EQ(Engine::Adverts::AdManager::GetInstance()->GetProviders(),
              std::vector<Engine::Adverts::Provider*>{window->GetBackendProvider()});
    EXPECT_TRUE(Frames([&] { return backend().requestCount("/ads/1.0/ad") > 0; }))
        << "the placements are asked of the ads backend";

    // Shown through the manager, it covers the game with the clip's red-brown pictures while
    // input is off.
    window->GetBackendProvider()->LoadPlacement("RewardVideo.ExtraLives");
    auto* manager = Engine::Adverts::AdManager::GetInstance();
    // The network's answers arrive on the main run loop, so each check drains it first; plain
    // frames would not bring the video in.
    const auto drained = [this](const std::function<bool()>& _condition) {
        return Frames([&] {
            Platform::RunLoop::Main().Drain();
            return _condition();
        });
    };
    ASSERT_TRUE(drained([&] { return manager->IsPlacementReady(AdHelper::eExtraLivesVideo); })) << "the video downloaded";
    // The clip and its overlay keep to the run loop's clock, held from here: the clip's first
    // picture stays up however long a frame takes to draw and read back.
    const Testing::HeldRunLoopClock held;
    const Testing::MainScreenIsTheView screen;
    ASSERT_TRUE(manager->ShowAd(AdHelper::eExtraLivesVideo));
    // Checked right after ShowAd, before a frame is drawn: the game must not take taps while the
    // video covers it.
    EXPECT_FALSE(window->IsInputEnabled());
    // Red 150, green 80 and blue 60 pass, as 150 is more than 120; any grey fails, its red and
    // green being equal.
    const auto redBrown = [](const Engine::Colour& _pixel) { return _pixel.r > _pixel.g + 40 && _pixel.b < 100; };
    std::vector<Engine::Colour> frame;
    // The pixels lie row by row, so (62, 46) in a view 64 wide is element 46 * 64 + 62 = 3006.
    // `frame` has to be filled before this is called.
    const auto at = [&frame](int _x, int _y) { return frame[size_t(_y * Engine::Testing::kViewWidth + _x)]; };
    // The 4:3 clip fills the device's 4:3 screen over the whole game, the HUD included: waited
    // for whole, as on a busy machine a frame once showed only its middle.
    ASSERT_TRUE(drained([&] {
        // A new frame is drawn for each try, and the centre and four points near the edges must
        // all match in that same frame.
        frame = Testing::Frame(*m_app);
        return redBrown(at(32, 24)) && redBrown(at(1, 1)) && redBrown(at(1, 46)) && redBrown(at(62, 46))
               && redBrown(at(32, 46));
    })) << "the clip plays over the whole game";
    EXPECT_TRUE(drained([] {
        const auto hits = backend().client()->Get("/_control/ads/hits");
        return hits && hits->status == 200 && hits->body.find("/ads/pixel/start") != std::string::npos;
    })) << "the start is tracked";
}

// A cross-promotion sheet of our own, made by our tools and put on the backend's content
// server: the title downloads it, the map loads it onto the HUD's promotion button, whose
// tap opens the popup over its spinner; back closes it.
TEST_F(OnlineStartTest, TheDownloadedCrossPromotionSheetDrawsOnTheMapsButtonWhichOpensThePopup)
{
    std::string error;
    const std::filesystem::path archive = m_folders.Root() / "cross_promo.dz";
    ASSERT_TRUE(Testing::WriteCrossPromoArchive(archive, error)) << error;
    // Opened as binary, so that the archive's bytes reach the backend unchanged on every platform.
    std::ifstream file(archive, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(backend().clearAssets());
    ASSERT_TRUE(Testing::PutMapAreas(backend()));
    ASSERT_TRUE(backend().putAsset("cross_promo.dz", bytes));
    ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app",
                                        R"({"updatedAt": 407, "toggles": {"GDPR": false},
                                            "cross_promotion": {"map_button_active": true, "minLevelShown": 0}})",
                                        "application/json"));
    // The frame is read back: the screen is the headless view's size.
    Engine::Platform::ShutdownGraphics();
    Start();
    CrossPromoTextureManager* sheets = CrossPromoTextureManager::Find();
    ASSERT_NE(sheets, nullptr);
    // Any state other than none will do here; the sheet is loaded only on the map, which is waited
    // for further down.
    ASSERT_TRUE(Frames([&] { return sheets->GetState() != CrossPromoTextureManager::eState_None; }))
        << "the title's first downloads bring the sheet";
    Hud& hud = Hud::GetInstance();
    // The title has to be up before the session is started, for the reason given at
    // EnterGameFromTitle in the fixture.
    ASSERT_TRUE(Frames([&hud] { return Title() != nullptr && hud.CanShowScreen(); }));
    hud.StartGameSession();
    // The promotion's placement: its readiness comes from the ads backend in the game.
    Engine::Adverts::AdManager::GetInstance()->SetPlacementReady(AdHelper::ePortfolioPromo, true);
    Button* button = nullptr;
    ASSERT_TRUE(Frames([&] {
        // Asked for again in each frame, because the HUD has no button to give until the map has
        // made it.
        button = hud.GetCrossPromoButton();
        return sheets->GetState() == CrossPromoTextureManager::eState_Loaded && button != nullptr
               && button->IsVisible() && hud.CanShowScreen();
    })) << "the map loads the sheet and shows the button";
    auto* drawer = dynamic_cast<CrossPromoWidgetDrawer*>(button->FindChild("CROSS_PROMO_AD_BUTTON"));
    ASSERT_NE(drawer, nullptr);
    // The sheet's red region where the drawer is drawn, and nowhere once it is hidden.
    const auto redPixels = [this] {
        int count = 0;
        // Counts pixels that are nearly pure red over the whole frame, wherever they are, so the
        // number includes any red the map draws itself.
        for (const Engine::Colour& pixel : Testing::Frame(*m_app))
            count += pixel.r > 200 && pixel.g < 60 && pixel.b < 60 ? 1 : 0;
        return count;
    };
    const int shown = redPixels();
    // Belongs right after the first count, which has just drawn the frame it asks about.
    EXPECT_TRUE(drawer->DrewLastFrame());
    // Hiding the drawer alone leaves the rest of the map as it was, so the difference of the two
    // counts is the sheet's share: 25 red pixels shown and 5 hidden would make 20. It is made
    // visible again before the tap.
    drawer->SetVisible(false);
    const int hidden = redPixels();
    drawer->SetVisible(true);
    // The button is about 5 x 4 pixels of the 64 x 48 view.
    EXPECT_GT(shown - hidden, 8) << "the region on the button";

    button->m_clickSignal.Emit(button->GetName());
    CrossPromoScreen* popup = nullptr;
    ASSERT_TRUE(Frames([&] {
        popup = dynamic_cast<CrossPromoScreen*>(hud.GetTopScreen());
        return popup != nullptr && popup->IsLayoutBound() && hud.CanShowScreen();
    }));
    // The point is the middle of the 640 x 1040 canvas.
    EXPECT_TRUE(Testing::DrawnAt(*m_app, popup->GetLayout()->FindDescendant("PopUp"), 320.0f, 520.0f))
        << "the popup's panel";
    popup->OnBack("");
    // Asks the HUD for its top screen instead of using `popup`, which may no longer exist once it
    // has closed.
    EXPECT_TRUE(Frames([&hud] { return dynamic_cast<CrossPromoScreen*>(hud.GetTopScreen()) == nullptr; }));
}
