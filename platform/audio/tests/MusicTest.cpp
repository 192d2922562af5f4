#include "platform/audio/AudioKit.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"
#include "platform/audio/tests/LoopbackOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace Kelvane::AudioKit;
using namespace Kelvane::AudioKit::Tests;

namespace {

// 0.3 s of tone: 30 blocks of 10 ms heard.
constexpr uint32_t kMusicMilliseconds = 300;
constexpr size_t kMusicBlocks = kMusicMilliseconds / 10;
// Fades and block edges blur each sounding stretch by a block or two.
constexpr size_t kBlockSlack = 4;

class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = MakeOggFile("music.ogg", Kelvane::Tools::MakeTone(440.0, kMusicMilliseconds, 44100, 1, 0.5f));
        ASSERT_FALSE(m_path.empty());
        m_output = std::make_unique<LoopbackOutput>();
        ASSERT_NE(m_output->GetContext(), nullptr);
    }
    void TearDown() override { Shutdown(); }

    // The mixers the game's music component makes, and its music on them.
    Sound* StartMusic(bool _ownThread, int _loopCount)
    {
        Config config;
        config.streamOnOwnThread = _ownThread;
        config.output = m_output->GetContext();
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

    // Without a thread of its own the kit streams in Update, once a frame: a frame each block.
    void Render(uint32_t _milliseconds) { m_output->Render(_milliseconds, Update); }
    bool RenderToEnd(Sound* _sound) { return m_output->RenderUntil([_sound] { return !_sound->IsPlaying(); }, Update); }

    std::string m_path;
    std::unique_ptr<LoopbackOutput> m_output;
    Mixer* m_streams = nullptr;
};

} // namespace

TEST_F(Music, LoopsTheGivenCountAcrossAPause)
{
    Sound* sound = StartMusic(false, 2);
    ASSERT_NE(sound, nullptr);
    Render(200);
    sound->SetPaused(true);
    Render(300);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsPaused());
    sound->SetPaused(false);
    ASSERT_TRUE(RenderToEnd(sound));

    const std::vector<bool> blocks = FindSoundingBlocks(m_output->GetHeard());
    EXPECT_NEAR(double(CountSounding(blocks)), 3.0 * kMusicBlocks, kBlockSlack); // once and two loops
    EXPECT_NEAR(double(LongestInnerSilence(blocks)), 30.0, 2.0); // the pause
}

TEST_F(Music, SuspendHoldsThePlace)
{
    constexpr uint32_t kLongMilliseconds = 1000;
    m_path = MakeOggFile("long.ogg", Kelvane::Tools::MakeTone(440.0, kLongMilliseconds, 44100, 1, 0.5f));
    ASSERT_FALSE(m_path.empty());
    Sound* sound = StartMusic(false, 0);
    ASSERT_NE(sound, nullptr);
    Render(100);
    Suspend();
    Render(300);
    EXPECT_TRUE(sound->IsPlaying());
    Resume();
    ASSERT_TRUE(RenderToEnd(sound));

    const std::vector<bool> blocks = FindSoundingBlocks(m_output->GetHeard());
    EXPECT_NEAR(double(CountSounding(blocks)), kLongMilliseconds / 10.0, kBlockSlack);
    EXPECT_NEAR(double(LongestInnerSilence(blocks)), 30.0, 2.0); // the suspension
}

TEST_F(Music, TheKitsOwnThreadStreamsPastTheFirstBuffers)
{
    // Four times through is longer than the buffers a start fills: the rest is the thread's.
    Sound* sound = StartMusic(true, 3);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(m_output->RenderUntil([sound] { return !sound->IsPlaying(); }));
    const std::vector<bool> heard = FindSoundingBlocks(m_output->GetHeard());
    EXPECT_NEAR(double(CountSounding(heard)), 4.0 * kMusicBlocks, kBlockSlack);
    EXPECT_EQ(LongestInnerSilence(heard), 0u);
}

TEST_F(Music, EveryLoopSoundsAsTheFirst)
{
    // Noise, so that a seam off by any number of frames shows; a rate the output resamples too.
    for (const uint32_t rate : {44100u, 22050u}) {
        SCOPED_TRACE(rate);
        Shutdown();
        m_output = std::make_unique<LoopbackOutput>();
        const Kelvane::Tools::Pcm pcm = Kelvane::Tools::MakeNoise(kMusicMilliseconds, rate, 1, 0.5f, 7);
        m_path = MakeOggFile("noise.ogg", pcm);
        ASSERT_FALSE(m_path.empty());
        Sound* sound = StartMusic(false, 3);
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(RenderToEnd(sound));

        const std::vector<int16_t>& heard = m_output->GetHeard().samples;
        const auto start = std::find_if(heard.begin(), heard.end(), [](int16_t _s) { return _s != 0; });
        const std::ptrdiff_t play = std::ptrdiff_t(pcm.GetFrameCount() * 44100 / rate * 2); // stereo samples
        ASSERT_GE(heard.end() - start, 4 * play);
        // The resampler's outputs at either end blend in the silence around the plays, and the
        // mixer's float sums round a sample now and then by one step differently.
        constexpr std::ptrdiff_t kResamplerReach = 64;
        int widest = 0;
        for (std::ptrdiff_t loop = 1; loop < 4; ++loop) {
            for (std::ptrdiff_t at = kResamplerReach; at < play - kResamplerReach; ++at)
                widest = std::max(widest, std::abs(int(start[at]) - int(start[loop * play + at])));
        }
        EXPECT_LE(widest, 1);
        EXPECT_TRUE(std::all_of(start + 4 * play, heard.end(), [](int16_t _s) { return _s == 0; }))
            << "sound after the last loop";
    }
}

TEST_F(Music, MixerVolumesScaleTheOutput)
{
    Sound* sound = StartMusic(false, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(RenderToEnd(sound));
    const double full = SoundingLevel(m_output->GetHeard());
    Shutdown();

    m_output = std::make_unique<LoopbackOutput>();
    sound = StartMusic(false, 0);
    ASSERT_NE(sound, nullptr);
    m_streams->SetVolume(0.5f);
    Mixer::Find("externalMusic")->SetVolume(0.5f);
    ASSERT_TRUE(RenderToEnd(sound));
    const double quarter = SoundingLevel(m_output->GetHeard());
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(quarter / full, 0.25, 0.03);
}

TEST_F(Music, StopEndsAtOnceAndPlayStartsOver)
{
    Sound* sound = StartMusic(false, -1);
    ASSERT_NE(sound, nullptr);
    Render(50);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    const size_t heardBeforeStop = CountSounding(FindSoundingBlocks(m_output->GetHeard()));
    Render(100);
    // The stop's short fade may reach into the next block; nothing sounds after it.
    EXPECT_LE(CountSounding(FindSoundingBlocks(m_output->GetHeard())), heardBeforeStop + 1) << "sound after the stop";
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    Render(50);
    sound->Destroy(); // while playing
    Sound* again = Sound::NewStreamSound(m_path.c_str(), PathType::FileSystem);
    ASSERT_NE(again, nullptr);
    again->Play();
    ASSERT_TRUE(RenderToEnd(again));
    // Five blocks before the stop, five after the new start, and the new sound whole.
    EXPECT_NEAR(double(CountSounding(FindSoundingBlocks(m_output->GetHeard()))), 10.0 + kMusicBlocks, kBlockSlack);
}
