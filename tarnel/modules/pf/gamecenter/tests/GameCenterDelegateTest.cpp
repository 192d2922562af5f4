/*
 * Runs the delegate against a Service object that the fixture installs as the shared one. The
 * tests play the player by changing the selection and finishing the view on the service directly,
 * then compare what the listener heard and what the delegate remembers.
 */
#include "platform/gameservice/GameService.h"
#include "tarnel/modules/pf/gamecenter/GameCenterDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Kelvane::GameService::Service;

// Each call appends a word, so one string comparison checks both the number and the order of the
// reports.
struct Heard : pf::GameCenterListener {
    void onGameCenterViewShown() override { steps += "shown "; }
    void onGameCenterViewDismissed() override { steps += "dismissed "; }
    std::string steps;
};

class GameCenterDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { Service::SetShared(&m_service); }
    void TearDown() override
    {
        // The shared pointer refers to the fixture's own service, so it is cleared before that
        // member is destroyed.
        Service::SetShared(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    // The process id keeps test processes that run at once apart. Declared before m_service, whose
    // initializer reads it.
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() / ("gc-" + std::to_string(getpid()));
    Service m_service{{m_folder.string(), true, "Player"}};
    Heard m_heard;
};

TEST_F(GameCenterDelegateTest, TheLeaderboardThePlayerLastLookedAtOpensNextTime)
{
    pf::GameCenterDelegate delegate(&m_heard);
    EXPECT_EQ(delegate.timeScope(), 2);
    delegate.setCategory("level_scores");
    delegate.showLeaderboard();
    EXPECT_EQ(m_heard.steps, "shown ");
    EXPECT_EQ(m_service.GetPresentedView(), Service::ViewState::Leaderboards);
    EXPECT_EQ(m_service.GetSelection().leaderboard, "level_scores");

    // The player moves to another board while the screen is up; the delegate learns of it when the
    // view finishes.
    m_service.SelectLeaderboard({"weekly_stars", 1});
    m_service.FinishView(); // the player closes it
    EXPECT_EQ(m_heard.steps, "shown dismissed ");
    EXPECT_EQ(delegate.category(), "weekly_stars");
    EXPECT_EQ(delegate.timeScope(), 1);

    delegate.showLeaderboard();
    EXPECT_EQ(m_service.GetSelection().leaderboard, "weekly_stars");
    EXPECT_EQ(m_service.GetSelection().timeScope, 1);
    // Closing through the delegate must add a single "dismissed", though the call passes through
    // the service's callback.
    delegate.gameCenterViewControllerDidFinish();
    EXPECT_FALSE(m_service.GetPresentedView().has_value());
    EXPECT_EQ(m_heard.steps, "shown dismissed shown dismissed ");
}

TEST_F(GameCenterDelegateTest, NoScreenToGiveShowsNothingAndTellsNoOne)
{
    pf::GameCenterDelegate delegate(&m_heard);
    // This screen is opened past the delegate and without a finish callback, so neither its
    // presence nor its closing may reach the listener.
    ASSERT_TRUE(m_service.PresentView(Service::ViewState::Leaderboards, nullptr));
    delegate.showAchievements();
    EXPECT_EQ(m_heard.steps, "");
    m_service.FinishView();
    Service::SetShared(nullptr);
    delegate.showAchievements();
    EXPECT_EQ(m_heard.steps, "");
}

TEST_F(GameCenterDelegateTest, AchievementsOpenTheAchievementsScreenAndADelegateGoneFirstHearsNothing)
{
    {
        // The inner scope destroys the delegate while its screen is still up, so the finish
        // callback later finds no state to lock.
        pf::GameCenterDelegate delegate(&m_heard);
        delegate.showAchievements();
        EXPECT_EQ(m_service.GetPresentedView(), Service::ViewState::Achievements);
    }
    m_service.FinishView();
    EXPECT_EQ(m_heard.steps, "shown ");
}

} // namespace
