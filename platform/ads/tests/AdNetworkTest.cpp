/*
 * Checks the scripted ad networks by moving a manual clock and counting the answers a recording
 * listener has received. One test goes through a script file with bad lines, from load to showing
 * to the next load; the other closes a card while its scripted end is still to come. The networks
 * are shared by the process, so the fixture resets them around each test.
 */
#include "platform/ads/AdNetwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Kelvane::Platform {
namespace {

struct Heard : AdNetwork::Listener {
    void OnAdNetworkAnswer(const AdNetwork::Answer& _answer) override { answers.push_back(_answer); }
    std::vector<AdNetwork::Answer> answers;
};

class AdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Also marks the script named by KELVANE_AD_SCRIPT as read, so the environment cannot add
        // steps to a test.
        AdNetwork::ResetAll();
        RunLoop::Main().UseManualClock(0.0);
    }
    void TearDown() override
    {
        // Pending timers are cancelled before the manual clock is given up, so no late answer
        // reaches a listener that is gone.
        AdNetwork::ResetAll();
        RunLoop::Main().UseManualClock(std::nullopt);
    }
    std::filesystem::path m_script = std::filesystem::temp_directory_path() / ("ad-script-" + std::to_string(getpid()));
};

TEST_F(AdNetworkTest, AScriptFileFeedsTimedLoadsAndShowingsAndSkipsBadLines)
{
    {
        // The inner block closes the file, so all of it is written before LoadScript reads it.
        std::ofstream file(m_script);
        file << "# network step delay\n"
                "Net ready 2\n"
                "Net frobnicate 1\n"
                "Net shown 0.5\n"
                "Net completed 1\n"
                "Net hidden 1\n"
                "Net loaderror 0 7 The network says no\n"
                "Net nofill -3\n";
    }
    EXPECT_FALSE(AdNetwork::LoadScript(m_script.string())) << "two lines are bad";
    std::filesystem::remove(m_script);
    AdNetwork& network = AdNetwork::Named("Net");
    Heard heard;

    network.Load("z", &heard);
    EXPECT_EQ(network.GetZoneState("z"), AdNetwork::ZoneState::Waiting);
    RunLoop::Main().AdvanceClock(1.9);
    EXPECT_TRUE(heard.answers.empty());
    // The clock is now at 2.1 s, past the ready step's 2 s; at 1.9 s it was not yet due.
    RunLoop::Main().AdvanceClock(0.2);
    ASSERT_EQ(heard.answers.size(), 1u);
    EXPECT_EQ(heard.answers[0].event, AdNetwork::Event::Ready);
    EXPECT_TRUE(network.IsCached("z"));

    ASSERT_TRUE(network.Show("z", 3, &heard));
    ASSERT_NE(AdNetwork::ShownCard(), nullptr);
    EXPECT_EQ(AdNetwork::ShownCard()->network, "Net");
    EXPECT_EQ(network.GetRecord().ordinals, std::vector<int32_t>{3});
    // One move covers all three show steps, due 0.5, 1.5 and 2.5 s after Show: four answers with
    // the Ready.
    RunLoop::Main().AdvanceClock(3.0);
    ASSERT_EQ(heard.answers.size(), 4u);
    EXPECT_EQ(heard.answers[1].event, AdNetwork::Event::Shown);
    EXPECT_EQ(heard.answers[2].event, AdNetwork::Event::Completed);
    EXPECT_EQ(heard.answers[3].event, AdNetwork::Event::Hidden);
    EXPECT_TRUE(heard.answers[3].completed);
    EXPECT_EQ(AdNetwork::ShownCard(), nullptr);
    EXPECT_FALSE(network.Show("z", 0, &heard)) << "the ad was used";

    // The next load step is loaderror, as the showing took only show steps.
    network.Load("z", &heard);
    RunLoop::Main().AdvanceClock(0.1);
    ASSERT_EQ(heard.answers.size(), 5u);
    EXPECT_EQ(heard.answers[4].event, AdNetwork::Event::LoadError);
    EXPECT_EQ(heard.answers[4].code, 7);
    EXPECT_EQ(heard.answers[4].message, "The network says no");
}

TEST_F(AdNetworkTest, ClosingTheCardEndsTheShowingAndDropsItsScript)
{
    AdNetwork& network = AdNetwork::Named("Net");
    network.AddStep(AdNetwork::Event::Ready);
    network.AddStep(AdNetwork::Event::Shown);
    network.AddStep(AdNetwork::Event::Hidden, 30.0);
    Heard heard;
    network.Load("z", &heard);
    // Moving the clock by nothing still runs the timer that is due at once.
    RunLoop::Main().AdvanceClock(0.0);
    ASSERT_TRUE(network.Show("z", 0, &heard));
    RunLoop::Main().AdvanceClock(1.0);
    AdNetwork::CloseCard();
    ASSERT_EQ(heard.answers.size(), 3u);
    EXPECT_EQ(heard.answers[2].event, AdNetwork::Event::Hidden);
    EXPECT_FALSE(heard.answers[2].completed);
    // Goes well past the 30 s at which the scripted Hidden was due; a timer left alive would make
    // a fourth answer.
    RunLoop::Main().AdvanceClock(60.0);
    EXPECT_EQ(heard.answers.size(), 3u) << "the scripted hide no longer comes";
}

} // namespace
} // namespace Kelvane::Platform
