/*
 * Checks how effects take, hold and give back the sound channels. Clips come from two short files,
 * and Play gives the channel taken or -1. Time passes only when a test renders the loopback
 * output, so a started effect cannot end between two checks. The channels, the sound switch and
 * the chosen output outlive a single test, so TearDown resets them and every fixture test can
 * count on starting at channel 0.
 */
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/OpenAlDevice.h"
#include "engine/Audio/SoundChannels.h"
#include "engine/Audio/tests/ClipFixture.h"
#include "engine/Audio/tests/WaveBytes.h"
#include "engine/Collections/Array.h"
#include "platform/audio/tests/LoopbackOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Tests;

namespace {

// The effects play on a loopback output, which mixes only the stretches a case renders.
class Channels : public ClipFixture {
protected:
    // The output is set before any clip exists, so the clips are made on the loopback context. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ClipFixture::SetUp();
        ASSERT_NE(m_output.GetContext(), nullptr);
        OpenAlDevice::SetOutput(m_output.GetContext());
        PutWave("tick", PcmWave(1, 16, 441, 22050)); // 20 ms
        PutWave("hum", PcmWave(2, 16, 22050, 22050)); // 1 s
    }
    // The clips are locals of the test body and are already destroyed here. The channels are
    // stopped while the loopback is still the output, and m_output itself is destroyed only after
    // this returns.
    void TearDown() override
    {
        for (int channel = 0; channel < SoundChannels::kChannelCount; ++channel)
            SoundChannels::StopChannel(channel);
        AudioClip::SetSoundSwitch(nullptr);
        OpenAlDevice::SetOutput(nullptr);
    }

    Kelvane::AudioKit::Tests::LoopbackOutput m_output;
};

TEST(SoundChannel, DefaultRecord)
{
    const SoundChannels::Channel channel;
    EXPECT_EQ(channel.m_Index, 0);
    EXPECT_EQ(channel.m_Volume, 256);
    EXPECT_EQ(channel.m_Param, 0);
    EXPECT_EQ(channel.m_Reserved, 0);
    EXPECT_EQ(channel.m_Source, 0u);
}

// Channels are handed out from the lowest number up. When all are taken, one more effect is
// refused and does not cut off a playing one. Stopping channel 5 leaves a gap in the middle, which
// the refused clip then gets.
TEST_F(Channels, TwentyFiveLoopingEffectsLeaveTheLastUnplayed)
{
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (int i = 0; i < SoundChannels::kChannelCount + 1; ++i)
        clips.push_back(std::make_unique<AudioClip>("hum", 65536, 128));
    for (int i = 0; i < SoundChannels::kChannelCount; ++i) {
        ASSERT_EQ(clips[size_t(i)]->Play(false), i);
        EXPECT_EQ(clips[size_t(i)]->GetChannel(), i);
        EXPECT_TRUE(SoundChannels::IsChannelPlaying(i));
    }
    EXPECT_EQ(SoundChannels::FindFreeChannel(), -1);
    EXPECT_EQ(clips.back()->Play(true), -1);
    EXPECT_EQ(clips.back()->GetChannel(), -1);

    EXPECT_TRUE(SoundChannels::StopChannel(5));
    EXPECT_FALSE(SoundChannels::IsChannelPlaying(5));
    EXPECT_EQ(SoundChannels::FindFreeChannel(), 5);
    EXPECT_EQ(clips.back()->Play(false), 5);
}

TEST_F(Channels, FinishedEffectFreesItsChannel)
{
    AudioClip tick("tick", 65536, 256);
    const int channel = tick.Play(true);
    ASSERT_EQ(channel, 0);
    EXPECT_TRUE(SoundChannels::IsChannelPlaying(channel));
    ASSERT_TRUE(m_output.RenderUntil([channel] { return !SoundChannels::IsChannelPlaying(channel); }));
    // The bound is 1764 frames, four times the file's 441, which leaves room for the output's own
    // rate and block size.
    EXPECT_LE(m_output.GetHeard().GetFrameCount(), 441u * 4) << "it plays its 20 ms and ends";
    EXPECT_EQ(SoundChannels::FindFreeChannel(), channel);
}

TEST_F(Channels, LoopedEffectPlaysOnUntilStopped)
{
    AudioClip tick("tick", 65536, 256);
    const int channel = tick.Play(false);
    ASSERT_GE(channel, 0);
    // 150 ms is seven and a half times the 20 ms file, so an effect that did not loop would have
    // ended.
    m_output.Render(150); // several times its length
    EXPECT_TRUE(SoundChannels::IsChannelPlaying(channel));
    EXPECT_TRUE(SoundChannels::StopChannel(channel));
    EXPECT_FALSE(SoundChannels::IsChannelPlaying(channel));
}

// Nothing is rendered between the two plays, so the first is still sounding and the second must
// not restart it.
TEST_F(Channels, ReplayWhilePlayingTakesASecondChannel)
{
    AudioClip hum("hum", 65536, 256);
    EXPECT_EQ(hum.Play(true), 0);
    EXPECT_EQ(hum.Play(true), 1);
    EXPECT_TRUE(SoundChannels::IsChannelPlaying(0));
    EXPECT_TRUE(SoundChannels::IsChannelPlaying(1));
}

// A deleted clip's source name goes to the next clip made: the channel it played on is free,
// not busy with the new clip's sound.
TEST_F(Channels, AChannelLetsGoOfADeletedClipsSource)
{
    AudioClip first("hum", 65536, 256);
    auto gone = std::make_unique<AudioClip>("hum", 65536, 256);
    ASSERT_EQ(first.Play(false), 0);
    ASSERT_EQ(gone->Play(false), 1);
    gone.reset();
    AudioClip reusing("hum", 65536, 256);
    // Channel 0 is freed so that the new clip plays there and not on channel 1, where the deleted
    // clip was. If channel 1 still held the old source name, it would now report the new clip's
    // sound as its own, and stopping it would silence channel 0.
    EXPECT_TRUE(SoundChannels::StopChannel(0));
    ASSERT_EQ(reusing.Play(false), 0);
    EXPECT_FALSE(SoundChannels::IsChannelPlaying(1));
    EXPECT_FALSE(SoundChannels::StopChannel(1)) << "nothing of the new clip's is on the old channel";
    EXPECT_TRUE(SoundChannels::IsChannelPlaying(0));
    AudioClip next("hum", 65536, 256);
    EXPECT_EQ(next.Play(false), 1);
}

// The switch acts when a clip is played, not when it is made: the clip is ready, yet Play takes no
// channel.
TEST_F(Channels, SwitchedOffEffectsDoNotPlay)
{
    AudioClip::SetSoundSwitch([] { return false; });
    AudioClip hum("hum", 65536, 256);
    ASSERT_TRUE(hum.IsReady());
    EXPECT_EQ(hum.Play(true), -1);
    EXPECT_EQ(hum.GetChannel(), -1);
    EXPECT_EQ(SoundChannels::FindFreeChannel(), 0);
    EXPECT_FALSE(SoundChannels::IsChannelPlaying(0));
}

TEST_F(Channels, UnknownChannelsAreRefused)
{
    // 24 is one past the last channel and has to follow kChannelCount if that changes.
    EXPECT_FALSE(SoundChannels::StopChannel(24));
    EXPECT_FALSE(SoundChannels::IsChannelPlaying(-1));
    EXPECT_FALSE(SoundChannels::SetChannelVolume(24, 10));
}

TEST(ChannelRecords, AreToldApartByTheirNumberAlone)
{
    Kelvane::Engine::Array<SoundChannels::Channel> channels;
    channels.Add(SoundChannels::Channel{3, 256, 0, 0, 17});
    // Contains goes through ElementsEqual: number 3 matches although every other field differs,
    // while number 4 with the same other fields does not.
    EXPECT_TRUE(channels.Contains(SoundChannels::Channel{3, 12, 5, 1, SoundChannels::kNoSource}));
    EXPECT_FALSE(channels.Contains(SoundChannels::Channel{4, 256, 0, 0, 17}));
}

} // namespace
