#include "platform/audio/AudioKit.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"

#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Kelvane::AudioKit;
using namespace Kelvane::AudioKit::Tests;
using namespace std::chrono_literals;

namespace {

// 0.3 s of tone: 30 blocks of 10 ms in the written file.
constexpr uint32_t kMusicMilliseconds = 300;
constexpr size_t kMusicBlocks = kMusicMilliseconds / 10;
// Fades and block edges blur each sounding stretch by a block or two.
constexpr size_t kBlockSlack = 4;

class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseWaveOutput();
        m_path = MakeOggFile("music.ogg", Kelvane::Tools::MakeTone(440.0, kMusicMilliseconds, 44100, 1, 0.5f));
        ASSERT_FALSE(m_path.empty());
    }
    void TearDown() override { Shutdown(); }

    // The mixers the game's music component makes, and its music on them.
    Sound* StartMusic(bool _ownThread, int _loopCount)
    {
        Config config;
        config.streamOnOwnThread = _ownThread;
        EXPECT_TRUE(Init(config));
        Mixer* external = Mixer::NewMixer("externalMusic", Mixer::GetMaster());
        m_streams = Mixer::NewMixer("streams", external);
        Sound* sound = Sound::NewStreamSound(m_path.c_str(), PathType::FileSystem);
        if (sound == nullptr)
            return nullptr;
        sound->SetMixer(m_streams);
        sound->SetLoopCount(_loopCount);
        sound->Play();
        EXPECT_TRUE(sound->IsPlaying());
        return sound;
    }

    // Waits for the last loop to end (Update feeds the kit when it has no thread),
    // a minute at most: a loaded machine never needs that long.
    static bool WaitForEnd(Sound* _sound)
    {
        for (const auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            Update();
            if (!_sound->IsPlaying())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Closes the device, which writes the file out, and reads it back.
    static WaveFile CloseAndRead()
    {
        Shutdown();
        WaveFile wave;
        EXPECT_TRUE(ReadWaveFile(GetWaveOutputPath(), wave));
        EXPECT_EQ(wave.rate, 44100u);
        EXPECT_EQ(wave.channels, 2u);
        return wave;
    }

    std::string m_path;
    Mixer* m_streams = nullptr;
};

} // namespace

TEST_F(Music, LoopsTheGivenCountAcrossAPause)
{
    Sound* sound = StartMusic(true, 2);
    ASSERT_NE(sound, nullptr);
    std::this_thread::sleep_for(200ms);
    sound->SetPaused(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsPaused());
    sound->SetPaused(false);
    ASSERT_TRUE(WaitForEnd(sound));

    const WaveFile wave = CloseAndRead();
    const std::vector<bool> blocks = FindSoundingBlocks(wave);
    EXPECT_NEAR(double(CountSounding(blocks)), 3.0 * kMusicBlocks, kBlockSlack); // once and two loops
    EXPECT_GE(LongestInnerSilence(blocks), 20u); // the pause
    EXPECT_GE(blocks.size(), 3 * kMusicBlocks + 20);
}

TEST_F(Music, SuspendHoldsThePlace)
{
    // Long enough that however late this thread runs it still plays when suspended.
    constexpr uint32_t kLongMilliseconds = 1000;
    m_path = MakeOggFile("long.ogg", Kelvane::Tools::MakeTone(440.0, kLongMilliseconds, 44100, 1, 0.5f));
    ASSERT_FALSE(m_path.empty());
    Sound* sound = StartMusic(true, 0);
    ASSERT_NE(sound, nullptr);
    std::this_thread::sleep_for(100ms);
    Suspend();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(sound->IsPlaying());
    Resume();
    ASSERT_TRUE(WaitForEnd(sound));

    const std::vector<bool> blocks = FindSoundingBlocks(CloseAndRead());
    EXPECT_NEAR(double(CountSounding(blocks)), kLongMilliseconds / 10.0, kBlockSlack);
    EXPECT_GE(LongestInnerSilence(blocks), 20u); // the suspension
}

TEST_F(Music, UpdateStreamsWithoutAThread)
{
    Sound* sound = StartMusic(false, 1);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(WaitForEnd(sound));
    const std::vector<bool> blocks = FindSoundingBlocks(CloseAndRead());
    EXPECT_NEAR(double(CountSounding(blocks)), 2.0 * kMusicBlocks, kBlockSlack);
}

TEST_F(Music, MixerVolumesScaleTheOutput)
{
    Sound* sound = StartMusic(true, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(WaitForEnd(sound));
    const double full = SoundingLevel(CloseAndRead());

    sound = StartMusic(true, 0);
    ASSERT_NE(sound, nullptr);
    m_streams->SetVolume(0.5f);
    Mixer::Find("externalMusic")->SetVolume(0.5f);
    ASSERT_TRUE(WaitForEnd(sound));
    const double quarter = SoundingLevel(CloseAndRead());
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(quarter / full, 0.25, 0.03);
}

TEST_F(Music, StopEndsAtOnceAndPlayStartsOver)
{
    Sound* sound = StartMusic(true, -1);
    ASSERT_NE(sound, nullptr);
    std::this_thread::sleep_for(50ms);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    std::this_thread::sleep_for(50ms);
    sound->Destroy(); // while playing
    Sound* again = Sound::NewStreamSound(m_path.c_str(), PathType::FileSystem);
    ASSERT_NE(again, nullptr);
    again->Play();
    ASSERT_TRUE(WaitForEnd(again));
}
