/*
 * Exercises the game service through its public calls and the file of JSON lines it writes. Every
 * test builds its own service from the fixture's settings, which point into a temporary folder.
 * Tests of reports hand in callbacks from Outcome; these run on the service's thread and clear an
 * atomic flag that the test thread polls. Results and file contents are checked after that flag
 * clears, so the tests count on a report's line being in the file before its completion runs.
 */
#include "platform/gameservice/GameService.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Kelvane::GameService;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests in one process share the name, so the folder is removed both before and
        // after each test.
        m_folder = fs::temp_directory_path() / ("gameservice_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        // Only the path is set; the folder is not created. Tests that write reports therefore also
        // show that the service creates it, and a test can put something else in its place.
        m_settings.dataFolder = (m_folder / "Documents").string();
        m_settings.signedIn = true;
        m_settings.alias = "Robin";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Parses every line as a JSON document of its own. A line that does not parse fails the test
    // but still adds an entry, so later indexes match the file's lines. A missing file gives an
    // empty list.
    std::vector<Json::Value> ReadReports(const Service& _service) const
    {
        std::ifstream in(_service.GetReportsPath());
        std::vector<Json::Value> lines;
        for (std::string text; std::getline(in, text);) {
            Json::Value line;
            std::istringstream stream(text);
            EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &line, nullptr)) << text;
            lines.push_back(line);
        }
        return lines;
    }

    // Completions come from the service's thread, so the in-flight flags they clear are atomic.
    static bool WaitUntilCleared(const std::atomic<bool>& _inFlight)
    {
        // At most 2000 sleeps of at least 1 ms, so a completion that never comes fails the test
        // after two seconds or more instead of hanging it. The flag is read again afterwards to
        // count one cleared during the last sleep.
        for (int i = 0; i < 2000 && _inFlight.load(); ++i)
            std::this_thread::sleep_for(1ms);
        return !_inFlight.load();
    }

    fs::path m_folder;
    Settings m_settings;
};

// Records the outcome of one report.
struct Outcome {
    // Starts true so that a wait begun before the completion has run cannot succeed early.
    std::atomic<bool> inFlight = true;
    std::atomic<bool> failed = false;
    std::atomic<bool> ranOnCallerThread = false;
    // Taken when the Outcome is constructed, so construct it on the thread that makes the report.
    std::thread::id caller = std::this_thread::get_id();
    std::string error; // written before inFlight clears

    // The callback keeps a pointer to this Outcome, which must stay at its address and outlive the
    // call.
    Service::Completion Completion()
    {
        return [this](const std::string* _error) {
            ranOnCallerThread = std::this_thread::get_id() == caller;
            if (_error != nullptr) {
                error = *_error;
                failed = true;
            }
            // Must stay the last store: a waiting thread that sees false may then read the plain
            // string error without a race.
            inFlight = false;
        };
    }
};

} // namespace

TEST_F(GameServiceTest, ReportsAreRecordedInOrderAndCompleteOnTheServiceThread)
{
    Service service(m_settings);
    Outcome achievement, score, reset;
    service.ReportAchievement("area_1_complete", 100.0, true, achievement.Completion());
    // The value does not fit in 32 bits, so a narrowing anywhere between the call and the file
    // would show.
    service.ReportScore("leaderboard_stars", 5000000000LL, score.Completion());
    service.ResetAchievements(reset.Completion());
    for (Outcome* outcome : {&achievement, &score, &reset}) {
        ASSERT_TRUE(WaitUntilCleared(outcome->inFlight));
        EXPECT_FALSE(outcome->failed) << outcome->error;
        EXPECT_FALSE(outcome->ranOnCallerThread);
    }
    const std::vector<Json::Value> lines = ReadReports(service);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"].asString(), "achievement");
    EXPECT_EQ(lines[0]["id"].asString(), "area_1_complete");
    EXPECT_EQ(lines[0]["percent"].asDouble(), 100.0);
    EXPECT_TRUE(lines[0]["banner"].asBool());
    EXPECT_EQ(lines[0]["player"].asString(), "Robin");
    EXPECT_EQ(lines[1]["kind"].asString(), "score");
    EXPECT_EQ(lines[1]["leaderboard"].asString(), "leaderboard_stars");
    EXPECT_EQ(lines[1]["value"].asInt64(), 5000000000LL);
    EXPECT_EQ(lines[2]["kind"].asString(), "reset");
}

TEST_F(GameServiceTest, SignedOutReportsFailUntilThePlayerSignsIn)
{
    m_settings.signedIn = false;
    Service service(m_settings);
    Outcome refused;
    service.ReportScore("leaderboard_stars", 10, refused.Completion());
    ASSERT_TRUE(WaitUntilCleared(refused.inFlight));
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.error, "The local player is not authenticated");
    // A refused report must not even create the file.
    EXPECT_FALSE(fs::exists(service.GetReportsPath()));

    service.SetSignedIn(true, "Kim");
    Outcome sent;
    service.ReportScore("leaderboard_stars", 20, sent.Completion());
    ASSERT_TRUE(WaitUntilCleared(sent.inFlight));
    EXPECT_FALSE(sent.failed);
    const std::vector<Json::Value> lines = ReadReports(service);
    // One line, not two: the refused score of 10 is not kept and sent once the player signs in.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["player"].asString(), "Kim");
    EXPECT_EQ(lines[0]["value"].asInt64(), 20);
}

TEST_F(GameServiceTest, BadReportsFailWithAReason)
{
    // A file where the data folder should be: nothing can be written under it.
    fs::create_directories(m_folder);
    std::ofstream(m_folder / "Documents") << "x";
    Service service(m_settings);
    Outcome unwritable, unnamed;
    service.ReportAchievement("area_2_complete", 100.0, true, unwritable.Completion());
    service.ReportAchievement("", 100.0, true, unnamed.Completion());
    ASSERT_TRUE(WaitUntilCleared(unwritable.inFlight));
    ASSERT_TRUE(WaitUntilCleared(unnamed.inFlight));
    EXPECT_TRUE(unwritable.failed);
    EXPECT_NE(unwritable.error.find("Cannot write"), std::string::npos) << unwritable.error;
    EXPECT_TRUE(unnamed.failed);
}

TEST_F(GameServiceTest, IdentifiersCannotBreakTheRecordFormat)
{
    Service service(m_settings);
    Outcome outcome;
    // Written unescaped, the quote and line break would end the record and start a second line
    // that looks like a reset. One line with the identical id shows that the text was escaped.
    const std::string tricky = "id\"},\n{\"kind\":\"reset\"";
    service.ReportAchievement(tricky, 50.0, false, outcome.Completion());
    ASSERT_TRUE(WaitUntilCleared(outcome.inFlight));
    const std::vector<Json::Value> lines = ReadReports(service);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"].asString(), tricky);
}

TEST_F(GameServiceTest, ClosingFinishesTheReportsAlreadyAskedFor)
{
    // Declared outside the block so that the outcomes outlive the service, whose destructor still
    // runs completions. Each is allocated separately because its callback holds its address, which
    // must not change as the vector grows.
    std::vector<std::unique_ptr<Outcome>> outcomes;
    std::string path;
    {
        Service service(m_settings);
        path = service.GetReportsPath();
        for (int i = 0; i < 20; ++i) {
            outcomes.push_back(std::make_unique<Outcome>());
            service.ReportScore("leaderboard_stars", i, outcomes.back()->Completion());
        }
    }
    // No waiting here: the destructor has returned, so every completion must already have run.
    for (const auto& outcome : outcomes)
        EXPECT_FALSE(outcome->inFlight);
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    EXPECT_EQ(count, 20);
}

TEST_F(GameServiceTest, AuthenticationFollowsTheSetting)
{
    Service service(m_settings);
    std::vector<std::string> calls;
    // Both callbacks call back into the service, which works only if it holds no lock those
    // getters need while it notifies.
    const int observer = service.AddAuthenticationObserver([&] {
        calls.push_back(service.IsAuthenticated() ? "changed: in" : "changed: out");
    });
    service.SetAuthenticateHandler([&](const std::string* _error) {
        calls.push_back(_error == nullptr ? "handler: " + service.GetAlias() : "handler: " + *_error);
    });
    service.SetSignedIn(false, "");
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_EQ(service.GetAlias(), "");
    service.RemoveAuthenticationObserver(observer);
    service.SetSignedIn(true, "Sam");
    // The first entry shows that setting the handler notifies the observers too, ahead of the
    // handler. The last sign-in adds a handler entry alone because the observer was removed before
    // it.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "changed: in", "handler: Robin", // setting the handler runs it with the present state
                         "changed: out", "handler: The local player is not signed in",
                         "handler: Sam",
                     }));
}

TEST_F(GameServiceTest, OneViewAtATimeUntilThePlayerClosesIt)
{
    Service service(m_settings);
    int finished = 0;
    EXPECT_FALSE(service.GetPresentedView().has_value());
    EXPECT_TRUE(service.PresentView(Service::ViewState::Achievements, [&] { ++finished; }));
    EXPECT_EQ(service.GetPresentedView(), Service::ViewState::Achievements);
    // The refused call must drop its finish handler as well: had it replaced the first one,
    // finished would be 10 after closing, not 1.
    EXPECT_FALSE(service.PresentView(Service::ViewState::Leaderboards, [&] { finished += 10; }));
    service.FinishView();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(service.GetPresentedView().has_value());
    // With no screen shown, closing again must not run the old handler a second time.
    service.FinishView();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(service.PresentView(Service::ViewState::Leaderboards, nullptr));
    EXPECT_EQ(service.GetPresentedView(), Service::ViewState::Leaderboards);
}

// The screens' rows from the reports file: another player's earlier scores rank against the
// player's best, a lower score leaves the best, progress only grows, a reset clears the
// achievements, and a damaged line is skipped.
TEST_F(GameServiceTest, TheScreensListBestScoresWithRanksAndAchievementProgress)
{
    fs::create_directories(m_settings.dataFolder);
    // Seeds the file as an earlier run would leave it. The cut-off last record still ends in a
    // line break, so the service's next report starts on a line of its own.
    std::ofstream(fs::path(m_settings.dataFolder) / "game_service_reports.jsonl")
        << R"({"player":"Ana","kind":"score","leaderboard":"stars","value":900})" << '\n'
        << R"({"player":"Robin","kind":"achievement","id":"old","percent":100.0,"banner":true})" << '\n'
        << R"({"player":"Robin","kind":"reset"})" << '\n'
        << "{\"player\":\"Robin\",\"kind\":\"sc" << '\n';
    Service service(m_settings);
    // Of 500, 1200 and 700 the best is 1200, which beats the other player's 900 and gives rank 1.
    // On level_7 nobody else has a score, so 30 also ranks first.
    Outcome outcomes[5];
    service.ReportScore("stars", 500, outcomes[0].Completion());
    service.ReportScore("stars", 1200, outcomes[1].Completion());
    service.ReportScore("stars", 700, outcomes[2].Completion());
    service.ReportScore("level_7", 30, outcomes[3].Completion());
    service.ReportAchievement("first_win", 50.0, false, outcomes[4].Completion());
    for (Outcome& outcome : outcomes)
        ASSERT_TRUE(WaitUntilCleared(outcome.inFlight));

    const std::vector<Service::LeaderboardRow> leaderboards = service.GetLeaderboardRows();
    ASSERT_EQ(leaderboards.size(), 2u);
    EXPECT_EQ(leaderboards[0].leaderboard, "stars");
    EXPECT_EQ(leaderboards[0].bestScore, 1200);
    EXPECT_EQ(leaderboards[0].rank, 1);
    EXPECT_EQ(leaderboards[1].leaderboard, "level_7");
    EXPECT_EQ(leaderboards[1].rank, 1);
    const std::vector<Service::AchievementRow> achievements = service.GetAchievementRows();
    // The achievement "old" precedes the reset in the file, so only the later one is left.
    ASSERT_EQ(achievements.size(), 1u);
    EXPECT_EQ(achievements[0].identifier, "first_win");
    EXPECT_EQ(achievements[0].percentComplete, 50.0);

    // Appended behind the running service's back: 5000 beats 1200, and the rank drops to 2 only if
    // the rows are read from the file again at each call.
    std::ofstream(service.GetReportsPath(), std::ios::app)
        << R"({"player":"Ana","kind":"score","leaderboard":"stars","value":5000})" << '\n';
    EXPECT_EQ(service.GetLeaderboardRows()[0].rank, 2);
}
