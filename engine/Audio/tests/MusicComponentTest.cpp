#include "engine/Audio/CricketAppComponent.h"
#include "engine/Core/EventChannel.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "tools/sounds/OggWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using namespace Kelvane::AudioKit::Tests;
using Kelvane::Engine::CricketAppComponent;
using namespace std::chrono_literals;

namespace {

// 0.3 s of tone: 30 blocks of 10 ms in the written file.
constexpr uint32_t kTrackMilliseconds = 300;
constexpr size_t kTrackBlocks = kTrackMilliseconds / 10;
constexpr size_t kBlockSlack = 4;
const char* const kTrack = "audio/music/mus_test.ogg";

class MusicComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseWaveOutput();
        std::filesystem::create_directories(m_folders.Bundle() / "audio/music");
        ASSERT_TRUE(Kelvane::Tools::WriteOgg((m_folders.Bundle() / kTrack).string(),
            Kelvane::Tools::MakeTone(440.0, kTrackMilliseconds, 44100, 1, 0.5f), 0.4f));
        m_component = std::make_unique<CricketAppComponent>();
    }

    // Frames of the game for at least a while: the component is updated once each.
    // Returns how long they really took, which a loaded machine stretches.
    std::chrono::steady_clock::duration RunFrames(std::chrono::milliseconds _time)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto end = start + _time; std::chrono::steady_clock::now() < end;) {
            m_component->Update();
            std::this_thread::sleep_for(5ms);
        }
        return std::chrono::steady_clock::now() - start;
    }

    // The 10 ms blocks a stretch of playing fills.
    static double Blocks(std::chrono::steady_clock::duration _time)
    {
        return std::chrono::duration<double, std::milli>(_time).count() / 10.0;
    }

    // The component's end closes the kit's output, which writes the file.
    std::vector<bool> EndAndReadBlocks()
    {
        m_component.reset();
        WaveFile wave;
        EXPECT_TRUE(ReadWaveFile(GetWaveOutputPath(), wave));
        return FindSoundingBlocks(wave);
    }

    Kelvane::Engine::Testing::TempFolders m_folders;
    std::unique_ptr<CricketAppComponent> m_component;
};

TEST_F(MusicComponent, PlaysTheTrackWithItsLoops)
{
    ASSERT_EQ(m_component->PlayMusic(kTrack, 2), 0);
    EXPECT_EQ(m_component->PlayMusic(kTrack, 0), -1); // the slot is taken
    RunFrames(1500ms);
    const std::vector<bool> blocks = EndAndReadBlocks();
    EXPECT_NEAR(double(CountSounding(blocks)), 3.0 * kTrackBlocks, kBlockSlack); // once and two loops
}

TEST_F(MusicComponent, FollowsTheApplicationsActivity)
{
    // Played once, long enough that however late the frames run it is still
    // playing when the application resigns: the whole track sounds around the hold.
    const char* const longTrack = "audio/music/mus_long.ogg";
    constexpr uint32_t kLongMilliseconds = 1000;
    ASSERT_TRUE(Kelvane::Tools::WriteOgg((m_folders.Bundle() / longTrack).string(),
        Kelvane::Tools::MakeTone(440.0, kLongMilliseconds, 44100, 1, 0.5f), 0.4f));
    ASSERT_EQ(m_component->PlayMusic(longTrack, 0), 0);
    RunFrames(100ms);
    Kelvane::Engine::WillResignActiveChannel.Fire();
    RunFrames(400ms);
    Kelvane::Engine::DidBecomeActiveChannel.Fire();
    RunFrames(1500ms);
    const std::vector<bool> blocks = EndAndReadBlocks();
    EXPECT_NEAR(double(CountSounding(blocks)), kLongMilliseconds / 10.0, kBlockSlack);
    EXPECT_GE(LongestInnerSilence(blocks), 30u); // inactive
}

TEST_F(MusicComponent, PauseAllHoldsAndStopAllFreesTheSlot)
{
    // Looping for ever, it sounds exactly while it is neither paused nor stopped;
    // those stretches are measured, as a busy machine may run frames late.
    ASSERT_EQ(m_component->PlayMusic(kTrack, -1), 0);
    const auto beforePause = RunFrames(50ms);
    m_component->PauseAll();
    RunFrames(400ms);
    m_component->ResumeAll();
    const auto beforeStop = RunFrames(100ms);
    m_component->StopAll();
    EXPECT_EQ(m_component->PlayMusic("audio/music/missing.ogg", 0), -1);
    ASSERT_EQ(m_component->PlayMusic(kTrack, 0), 0);
    RunFrames(500ms);
    const std::vector<bool> blocks = EndAndReadBlocks();
    EXPECT_GE(LongestInnerSilence(blocks), 30u); // paused
    EXPECT_NEAR(double(CountSounding(blocks)), Blocks(beforePause) + Blocks(beforeStop) + kTrackBlocks,
        2 * kBlockSlack);
}

TEST_F(MusicComponent, MasterVolumeIsTheKitsMaster)
{
    EXPECT_FLOAT_EQ(m_component->GetMasterVolume(), 1.0f);
    m_component->SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(m_component->GetMasterVolume(), 0.5f);
}

} // namespace
