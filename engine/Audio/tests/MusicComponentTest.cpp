#include "engine/Audio/CricketAppComponent.h"
#include "engine/Core/EventChannel.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/LoopbackOutput.h"
#include "tools/sounds/OggWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Kelvane::AudioKit::Tests;
using Kelvane::Engine::CricketAppComponent;

namespace {

// 0.3 s of tone: 30 blocks of 10 ms heard.
constexpr uint32_t kTrackMilliseconds = 300;
constexpr size_t kTrackBlocks = kTrackMilliseconds / 10;
constexpr size_t kBlockSlack = 4;
const char* const kTrack = "audio/music/mus_test.ogg";

class MusicComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folders.Bundle() / "audio/music");
        ASSERT_TRUE(Kelvane::Tools::WriteOgg((m_folders.Bundle() / kTrack).string(),
            Kelvane::Tools::MakeTone(440.0, kTrackMilliseconds, 44100, 1, 0.5f), 0.4f));
        ASSERT_NE(m_output.GetContext(), nullptr);
        m_component = std::make_unique<CricketAppComponent>(m_output.GetContext());
    }
    void TearDown() override { m_component.reset(); }

    // The component's stream is fed by the kit's thread; the game's frames only update it.
    void Render(uint32_t _milliseconds)
    {
        m_output.Render(_milliseconds, [this] { m_component->Update(); });
    }
    bool RenderToEnd()
    {
        return m_output.RenderUntil([this] { return !m_component->IsMusicPlaying(); });
    }
    std::vector<bool> HeardBlocks() const { return FindSoundingBlocks(m_output.GetHeard()); }

    Kelvane::Engine::Testing::TempFolders m_folders;
    LoopbackOutput m_output;
    std::unique_ptr<CricketAppComponent> m_component;
};

TEST_F(MusicComponent, PlaysTheTrackWithItsLoops)
{
    ASSERT_EQ(m_component->PlayMusic(kTrack, 2), 0);
    EXPECT_EQ(m_component->PlayMusic(kTrack, 0), -1); // the slot is taken
    ASSERT_TRUE(RenderToEnd());
    EXPECT_NEAR(double(CountSounding(HeardBlocks())), 3.0 * kTrackBlocks, kBlockSlack); // once and two loops
}

TEST_F(MusicComponent, FollowsTheApplicationsActivity)
{
    ASSERT_EQ(m_component->PlayMusic(kTrack, 0), 0);
    Render(100);
    Kelvane::Engine::WillResignActiveChannel.Fire();
    Render(400);
    EXPECT_TRUE(m_component->IsMusicPlaying());
    Kelvane::Engine::DidBecomeActiveChannel.Fire();
    ASSERT_TRUE(RenderToEnd());
    const std::vector<bool> blocks = HeardBlocks();
    EXPECT_NEAR(double(CountSounding(blocks)), kTrackBlocks, kBlockSlack);
    EXPECT_NEAR(double(LongestInnerSilence(blocks)), 40.0, 2.0); // inactive
}

TEST_F(MusicComponent, PauseAllHoldsAndStopAllFreesTheSlot)
{
    // Looping for ever, it sounds exactly while it is neither paused nor stopped. A start and
    // a resume queue more than these stretches, so the kit's thread is not waited for.
    ASSERT_EQ(m_component->PlayMusic(kTrack, -1), 0);
    Render(50);
    m_component->PauseAll();
    Render(400);
    m_component->ResumeAll();
    Render(100);
    m_component->StopAll();
    EXPECT_EQ(m_component->PlayMusic("audio/music/missing.ogg", 0), -1);
    ASSERT_EQ(m_component->PlayMusic(kTrack, 0), 0);
    ASSERT_TRUE(RenderToEnd());
    const std::vector<bool> blocks = HeardBlocks();
    EXPECT_NEAR(double(LongestInnerSilence(blocks)), 40.0, 2.0); // paused
    EXPECT_NEAR(double(CountSounding(blocks)), 5.0 + 10.0 + kTrackBlocks, kBlockSlack);
}

TEST_F(MusicComponent, MasterVolumeIsTheKitsMaster)
{
    EXPECT_FLOAT_EQ(m_component->GetMasterVolume(), 1.0f);
    m_component->SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(m_component->GetMasterVolume(), 0.5f);
}

} // namespace
