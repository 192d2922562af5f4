/*
 * Runs the game-services component against a service the fixture creates, and reads back the
 * reports that service writes to a file. Start publishes the service as the shared one, connects a
 * counting listener and initialises the component; the tests then queue reports, change the
 * sign-in or open screens. Reports need repeated Update calls and some time to reach the file, so
 * the tests poll for them, whereas sign-in changes are checked straight after the call that makes
 * them.
 */
#include "engine/GameCenter/GameCenterComponent.h"
#include "platform/gameservice/GameService.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

using Kelvane::Engine::String;
using Kelvane::Engine::GameCenter::GameCenterComponent;
using Kelvane::GameService::Service;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Counts emissions instead of noting a flag, so a test can tell one sign-in from two and see that
// a signal stayed silent.
struct SignListener {
    int signIns = 0;
    int signOuts = 0;
    int states = 0;
    void OnSignIn() { ++signIns; }
    void OnSignOut() { ++signOuts; }
    void OnState() { ++states; }
};

class GameCenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; clearing it first removes reports an earlier run left behind, which would upset
        // the counts.
        m_folder = fs::temp_directory_path() / ("engine_gamecenter_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
    }
    void TearDown() override
    {
        // The component goes first, while the service it works with still exists, and the shared
        // pointer is cleared before the service is destroyed so that it never dangles.
        m_component.reset();
        Service::SetShared(nullptr);
        m_service.reset(); // finishes the reports under way
        fs::remove_all(m_folder);
    }

    void Start(bool _signedIn, const char* _alias)
    {
        m_service = std::make_unique<Service>(
            Kelvane::GameService::Settings{(m_folder / "Documents").string(), _signedIn, _alias});
        // The service has to be shared before the component initialises, or the component would
        // start as if there were none.
        Service::SetShared(m_service.get());
        m_component = std::make_unique<GameCenterComponent>();
        // Connected before Initialise because the first sign-in or sign-out is emitted during that
        // call; a later connection would miss it and the counts would be one short.
        m_component->GetSignInSignal().Connect({&m_listener, &SignListener::OnSignIn});
        m_component->GetSignOutSignal().Connect({&m_listener, &SignListener::OnSignOut});
        m_component->GetStateSignal().Connect({&m_listener, &SignListener::OnState});
        m_component->Initialise();
    }

    // Frames until _count reports are written (or two seconds pass).
    std::vector<Json::Value> RunUntilReports(size_t _count)
    {
        std::vector<Json::Value> lines;
        // At most 400 rounds of 5 ms, which is the two seconds. The file is read before each
        // Update, so nothing more is sent once enough reports are there, and on a timeout the
        // shorter list is returned for the caller's size check to catch.
        for (int i = 0; i < 400 && (lines = ReadReports()).size() < _count; ++i) {
            m_component->Update();
            std::this_thread::sleep_for(5ms);
        }
        return lines;
    }

    std::vector<Json::Value> ReadReports() const
    {
        // A file that does not exist yet gives an empty list, so polling can begin before the
        // first report.
        std::ifstream in(m_service->GetReportsPath());
        std::vector<Json::Value> lines;
        for (std::string text; std::getline(in, text);) {
            Json::Value line;
            std::istringstream stream(text);
            // A line that does not parse, such as one still being written, is skipped and picked
            // up whole by a later read.
            if (Json::parseFromStream(Json::CharReaderBuilder(), stream, &line, nullptr))
                lines.push_back(line);
        }
        return lines;
    }

    fs::path m_folder;
    SignListener m_listener;
    std::unique_ptr<Service> m_service;
    std::unique_ptr<GameCenterComponent> m_component;
};

TEST_F(GameCenter, AchievementsLeaveOneAtATimeInQueueOrder)
{
    Start(true, "Robin");
    EXPECT_TRUE(m_component->IsSignedIn());
    EXPECT_EQ(m_listener.signIns, 1);
    EXPECT_STREQ(m_component->GetPlayerAlias().CStr(), "Robin");
    m_component->QueueAchievement("first", 100);
    m_component->QueueAchievement("second", 50);
    m_component->QueueAchievement("third", 10);
    m_component->Update();
    m_component->Update(); // the first is still in flight or just done: never two at once
    // Two Updates can have sent two reports at most, the second if the first had already finished,
    // so a third line here would mean that the queue was sent at once.
    EXPECT_LE(ReadReports().size(), 2u);
    const std::vector<Json::Value> lines = RunUntilReports(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["id"].asString(), "first");
    EXPECT_EQ(lines[1]["id"].asString(), "second");
    EXPECT_EQ(lines[2]["id"].asString(), "third");
    EXPECT_DOUBLE_EQ(lines[1]["percent"].asDouble(), 50.0);
    EXPECT_TRUE(lines[2]["banner"].asBool());
}

TEST_F(GameCenter, ScoresQueuedWhileSignedOutAreDropped)
{
    Start(false, "");
    EXPECT_FALSE(m_component->IsSignedIn());
    EXPECT_EQ(m_listener.signOuts, 1);
    m_component->QueueScore("weekly", 10);
    // Without this Update the score of 10 would still be queued at the sign-in below, and the test
    // would no longer show that it was dropped.
    m_component->Update(); // dropped here
    m_service->SetSignedIn(true, "Robin");
    EXPECT_TRUE(m_component->IsSignedIn());
    EXPECT_EQ(m_listener.signIns, 1);
    m_component->QueueScore("weekly", 20);
    const std::vector<Json::Value> lines = RunUntilReports(1);
    // One more frame and a short wait give a wrongly kept score time to appear before the file is
    // counted again.
    m_component->Update();
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(ReadReports().size(), 1u);
    EXPECT_EQ(lines[0]["leaderboard"].asString(), "weekly");
    EXPECT_EQ(lines[0]["value"].asInt64(), 20);
}

TEST_F(GameCenter, SignInWithoutAliasKeepsThePreviousOne)
{
    Start(true, "Robin");
    m_service->SetSignedIn(false, "");
    EXPECT_FALSE(m_component->IsSignedIn());
    m_service->SetSignedIn(true, "");
    EXPECT_TRUE(m_component->IsSignedIn());
    EXPECT_STREQ(m_component->GetPlayerAlias().CStr(), "Robin");
    // One sign-in comes from Start and one from the return without an alias.
    EXPECT_EQ(m_listener.signIns, 2);
    EXPECT_EQ(m_listener.signOuts, 1);
    EXPECT_EQ(m_listener.states, 0) << "the third signal is never emitted";
}

TEST_F(GameCenter, ShowsTheServiceScreenUntilThePlayerClosesIt)
{
    Start(true, "Robin");
    m_component->ShowAchievements();
    EXPECT_EQ(m_service->GetPresentedView(), Service::ViewState::Achievements);
    m_component->ShowLeaderboards(); // one screen at a time
    EXPECT_EQ(m_service->GetPresentedView(), Service::ViewState::Achievements);
    m_service->FinishView();
    EXPECT_FALSE(m_service->GetPresentedView().has_value());
    m_component->ShowLeaderboards();
    EXPECT_EQ(m_service->GetPresentedView(), Service::ViewState::Leaderboards);
}

// No service is shared here, so the calls after the sign-in check pass simply by returning without
// a crash.
TEST_F(GameCenter, WithoutAServiceThePlayerStaysSignedOut)
{
    m_component = std::make_unique<GameCenterComponent>();
    m_component->Initialise();
    EXPECT_FALSE(m_component->IsSignedIn());
    m_component->QueueAchievement("first", 100);
    m_component->Update();
    m_component->ShowAchievements();
    m_component->ResetAchievements();
}

TEST(GameCenterClass, DescendsFromTheServicesComponent)
{
    const Kelvane::Engine::Class* gameCenter = GameCenterComponent::StaticClass();
    EXPECT_STREQ(gameCenter->GetName().CStr(), "GameCenterComponent");
    EXPECT_STREQ(gameCenter->GetParent()->GetName().CStr(), "GameServicesComponent");
    EXPECT_TRUE(gameCenter->IsA(Kelvane::Engine::AppComponent::StaticClass()));
}

} // namespace
