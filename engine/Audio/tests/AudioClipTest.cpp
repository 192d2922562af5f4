/*
 * Checks which wave files an AudioClip accepts and how clips share the OpenAL device. A test
 * writes bytes into Documents through the fixture, makes a clip by name and then asks IsReady and
 * Play, which gives a channel number or -1. The device is state of the whole process, so the
 * checks on GetContext depend on where clips go out of scope. The case without any output needs a
 * process of its own and reports back by exit code.
 */
#include "engine/Audio/AudioClip.h"

#include "engine/Audio/OpenAlDevice.h"
#include "engine/Audio/WaveData.h"
#include "engine/Audio/tests/ClipFixture.h"
#include "engine/Audio/tests/WaveBytes.h"

#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Tests;

namespace {

// 400 bytes are whole frames at 1, 2 or 4 bytes a frame, so no playable format leaves a partial
// frame at the end.
const std::string kSamples(400, '\x10');
const std::string kPcm16Mono = FormatChunk(1, 1, 22050, 16);

// A refused case leaves bits and channels at 0, since they are compared only when ready is true.
// Their order is the reverse of PcmWave's arguments: PcmWave(2, 8, 100) expects 8, 2.
struct WaveCase {
    const char* name;
    std::string bytes;
    bool ready;
    uint16_t bits = 0;
    uint16_t channels = 0;
};

class AudioClipFiles : public ClipFixture {};

TEST_F(AudioClipFiles, ReadyExactlyForPlayablePcm)
{
    // pcm24 and six_channels cut the samples to 399 and 396 bytes, which is 133 frames of 3 and 33
    // frames of 12, so a partial frame cannot be the reason for refusal. short_fmt keeps 12 of the
    // 16 format bytes and so ends before the bits per sample. oversized_fmt states 0xFFFFFFF0, a
    // size that wraps a 32-bit sum: 20 + 0xFFFFFFF0 gives 4. oversized_data states 401 for 400
    // bytes, the narrowest miss.
    const WaveCase cases[] = {
        {"pcm8_mono", PcmWave(1, 8, 100), true, 8, 1},
        {"pcm8_stereo", PcmWave(2, 8, 100), true, 8, 2},
        {"pcm16_mono", PcmWave(1, 16, 100), true, 16, 1},
        {"pcm16_stereo", PcmWave(2, 16, 100), true, 16, 2},
        {"list_before_fmt", Riff(Chunk("LIST", "INFOabcdef") + kPcm16Mono + Chunk("data", kSamples)), true, 16, 1},
        {"empty_fmt_skipped", Riff(Chunk("fmt ", "") + kPcm16Mono + Chunk("data", kSamples)), true, 16, 1},
        {"not_riff", "ID3\x03 this is no wave file at all", false},
        {"rifx", Riff(kPcm16Mono + Chunk("data", kSamples), "RIFX"), false},
        {"avi", Riff(kPcm16Mono + Chunk("data", kSamples), "RIFF", "AVI "), false},
        {"empty_file", "", false},
        {"float", Riff(FormatChunk(3, 1, 22050, 32) + Chunk("data", kSamples)), false},
        {"pcm24", Riff(FormatChunk(1, 1, 22050, 24) + Chunk("data", kSamples.substr(0, 399))), false},
        {"six_channels", Riff(FormatChunk(1, 6, 22050, 16) + Chunk("data", kSamples.substr(0, 396))), false},
        {"oversized_list", Riff(Chunk("LIST", "INFOabcdef", 100000) + kPcm16Mono + Chunk("data", kSamples)), false},
        {"oversized_fmt", Riff(Chunk("fmt ", kPcm16Mono.substr(8), 0xFFFFFFF0u)), false},
        {"oversized_data", Riff(kPcm16Mono + Chunk("data", kSamples, 401)), false},
        {"short_fmt", Riff(Chunk("fmt ", kPcm16Mono.substr(8, 12)) + Chunk("data", kSamples)), false},
        {"cut_chunk_header", Riff(kPcm16Mono + "dat"), false},
        {"no_data", Riff(kPcm16Mono), false},
        {"data_before_fmt", Riff(Chunk("data", kSamples) + kPcm16Mono), false},
        {"half_a_frame", Riff(FormatChunk(1, 2, 22050, 16) + Chunk("data", "abc")), false},
        {"zero_rate", Riff(FormatChunk(1, 1, 0, 16) + Chunk("data", kSamples)), false},
    };
    for (const WaveCase& c : cases) {
        // The trace adds the case's name to a failure, and EXPECT lets the cases after it still
        // run.
        SCOPED_TRACE(c.name);
        PutWave(c.name, c.bytes);
        AudioClip clip(c.name, 65536, 256);
        EXPECT_EQ(clip.IsReady(), c.ready);
        EXPECT_EQ(clip.Play(true) >= 0, c.ready);
        if (c.ready) {
            WaveData wave;
            EXPECT_TRUE(wave.Read(reinterpret_cast<const uint8_t*>(c.bytes.data()), uint32_t(c.bytes.size())).IsEmpty());
            EXPECT_EQ(wave.m_BitsPerSample, c.bits);
            EXPECT_EQ(wave.m_Channels, c.channels);
        }
    }
}

TEST_F(AudioClipFiles, MissingFileIsNotReadyAndHoldsNoDevice)
{
    AudioClip clip("nowhere/ui_none", 65536, 256);
    EXPECT_FALSE(clip.IsReady());
    EXPECT_EQ(clip.Play(true), -1);
    EXPECT_EQ(OpenAlDevice::GetContext(), nullptr);
}

// The file is replaced between construction and Play, so the clip has to notice the damage at its
// first play and take back the readiness it reported before.
TEST_F(AudioClipFiles, AFileDamagedBeforeItsFirstPlayStaysSilent)
{
    PutWave("late", PcmWave(1, 16, 100));
    AudioClip clip("late", 65536, 256);
    ASSERT_TRUE(clip.IsReady());
    PutWave("late", "ID3\x03 no longer a wave file");
    EXPECT_EQ(clip.Play(true), -1);
    EXPECT_FALSE(clip.IsReady());
}

TEST_F(AudioClipFiles, LastClipClosesTheDeviceAndTheNextOpensIt)
{
    PutWave("beep", PcmWave(1, 16, 100));
    {
        AudioClip first("beep", 65536, 256);
        ASSERT_TRUE(first.IsReady());
        ALCcontext* context = OpenAlDevice::GetContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(alcGetCurrentContext(), context);
        // Made as the kit makes contexts: the wave writer's 16-bit output would be limited otherwise.
        ALCint limited = ALC_TRUE;
        // The variable starts as ALC_TRUE, so a query that writes nothing fails the check too.
        alcGetIntegerv(alcGetContextsDevice(context), ALC_OUTPUT_LIMITER_SOFT, 1, &limited);
        EXPECT_EQ(limited, ALC_FALSE);
        {
            AudioClip second("beep", 65536, 256);
            EXPECT_TRUE(second.IsReady());
        }
        // The second clip is gone but the first still lives, so the context must be the same one
        // and not a reopened one.
        EXPECT_EQ(OpenAlDevice::GetContext(), context);
    }
    EXPECT_EQ(OpenAlDevice::GetContext(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    AudioClip again("beep", 65536, 256);
    EXPECT_TRUE(again.IsReady());
    EXPECT_NE(OpenAlDevice::GetContext(), nullptr);
}

// OpenAL reads its drivers once per process, so this runs in a fresh one.
TEST(AudioClipDeathTest, NoOutputLeavesSoundOffAndTheGameRunning)
{
    // The threadsafe style starts the test binary again for the child; the fast style only forks
    // and would inherit drivers that OpenAL has already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Kelvane::Engine::Testing::TempFolders folders;
            Kelvane::Engine::Testing::TempFolders::Put(folders.Documents() / "beep.wav", PcmWave(1, 16, 100));
            ::setenv("ALSOFT_DRIVERS", "no-such-output", 1);
            AudioClip clip("beep", 65536, 256);
            const bool silent = !clip.IsReady() && clip.Play(true) == -1 && OpenAlDevice::GetContext() == nullptr;
            // Once the output is known to be off, later clips are silent without trying it again.
            AudioClip later("beep", 65536, 256);
            const bool laterSilent = OpenAlDevice::IsOff() && !later.IsReady() && later.Play(true) == -1;
            std::exit(silent && laterSilent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Sound effects are off");
}

} // namespace
