/*
 * Encodes short tones to Ogg files, decodes them through OggStream and compares frame counts, not
 * sample values. The files are whole, embedded in a larger file, unplayable or damaged on purpose.
 * ReadAll and WriteAll move the raw bytes so that a test can cut, wrap or corrupt a good file, and
 * DecodeAll runs a stream to its end. Opening with offset 0 and length 0 takes the whole file.
 */
#include "platform/audio/OggStream.h"

#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Kelvane::AudioKit;
using namespace Kelvane::AudioKit::Tests;
using Kelvane::Tools::MakeTone;

namespace {

std::vector<char> ReadAll(const std::string& _path)
{
    std::ifstream in(_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& _path, const std::vector<char>& _bytes)
{
    std::ofstream(_path, std::ios::binary).write(_bytes.data(), std::streamsize(_bytes.size()));
}

// Counts frames, not samples, until Read gives 0 for the end. A negative result turns the whole
// count into -1, so a failure can't pass for a short track.
long DecodeAll(OggStream& _stream)
{
    // Room for 1000 frames of all channels: 2000 samples for stereo.
    std::vector<int16_t> samples(1000 * size_t(_stream.GetChannels()));
    long total = 0;
    for (long got; (got = _stream.Read(samples.data(), 1000)) != 0;) {
        if (got < 0)
            return -1;
        total += got;
    }
    return total;
}

} // namespace

TEST(OggStreamDecoding, GivesEveryFrameAndStartsAgainAfterRewind)
{
    // 120 ms at 22050 Hz is 2646 frames, so one read of 1000 can't cover the track.
    const auto pcm = MakeTone(440.0, 120, 22050, 2, 0.5f);
    const std::string path = MakeOggFile("stereo.ogg", pcm);
    OggStream stream;
    ASSERT_TRUE(stream.Open(path, 0, 0));
    EXPECT_EQ(stream.GetChannels(), 2);
    EXPECT_EQ(stream.GetRate(), 22050);
    EXPECT_EQ(DecodeAll(stream), long(pcm.GetFrameCount()));
    ASSERT_TRUE(stream.Rewind());
    EXPECT_EQ(DecodeAll(stream), long(pcm.GetFrameCount()));
}

TEST(OggStreamDecoding, ReadsATrackInsideABiggerFile)
{
    const auto pcm = MakeTone(440.0, 80, 44100, 1, 0.5f);
    const std::vector<char> ogg = ReadAll(MakeOggFile("track.ogg", pcm));
    // The track lies at bytes 100 to 100 + its size, with filler on both sides. Rewind must
    // therefore return to byte 100, not to the start of the file.
    std::vector<char> bundle(100, 'x');
    bundle.insert(bundle.end(), ogg.begin(), ogg.end());
    bundle.insert(bundle.end(), 64, 'y');
    const std::string path = UseWaveOutput() + "/bundle.bin";
    WriteAll(path, bundle);

    OggStream stream;
    ASSERT_TRUE(stream.Open(path, 100, int64_t(ogg.size())));
    EXPECT_EQ(DecodeAll(stream), long(pcm.GetFrameCount()));
    ASSERT_TRUE(stream.Rewind());
    EXPECT_EQ(DecodeAll(stream), long(pcm.GetFrameCount()));
}

TEST(OggStreamDecoding, RefusesWhatItCannotPlay)
{
    const std::string folder = UseWaveOutput();
    const std::string good = MakeOggFile("good.ogg", MakeTone(440.0, 50, 44100, 1, 0.5f));
    const int64_t goodSize = int64_t(ReadAll(good).size());
    // Asserted, because a file that was never written would be refused as missing and the channel
    // check would go untested.
    ASSERT_FALSE(MakeOggFile("three.ogg", MakeTone(440.0, 50, 44100, 3, 0.5f)).empty());
    WriteAll(folder + "/text.ogg", std::vector<char>(400, 'a'));
    const std::vector<char> whole = ReadAll(good);
    WriteAll(folder + "/cut.ogg", std::vector<char>(whole.begin(), whole.begin() + 40));

    struct Case {
        const char* what;
        std::string path;
        int64_t offset, length;
    };
    // Each row has one reason to fail. For the length past the end, offset 10 plus the full size
    // ends 10 bytes beyond the file.
    const Case cases[] = {
        {"missing file", folder + "/none.ogg", 0, 0},
        {"not Ogg", folder + "/text.ogg", 0, 0},
        {"headers cut short", folder + "/cut.ogg", 0, 0},
        {"three channels", folder + "/three.ogg", 0, 0},
        {"offset past the end", good, goodSize + 1, 0},
        {"length past the end", good, 10, goodSize},
        {"negative offset", good, -1, 0},
        {"negative length", good, 0, -5},
    };
    for (const Case& c : cases) {
        OggStream stream;
        EXPECT_FALSE(stream.Open(c.path, c.offset, c.length)) << c.what;
        int16_t sample = 0;
        // After a failed Open, Read has to give -1; a 0 would look like the normal end of a track.
        EXPECT_EQ(stream.Read(&sample, 1), -1) << c.what;
    }
}

TEST(OggStreamDecoding, DamagedPagesNeverReadOutOfBounds)
{
    const std::string good = MakeOggFile("long.ogg", MakeTone(300.0, 400, 44100, 2, 0.5f));
    const std::vector<char> whole = ReadAll(good);
    // Every few bytes past the headers overwritten: decoding ends early or skips, and stays in bounds.
    for (size_t step : {7u, 97u, 1001u}) {
        // A fresh copy for each step, so damage from one round doesn't add to the next. XOR with a
        // nonzero value changes every byte it hits.
        std::vector<char> damaged = whole;
        for (size_t i = whole.size() / 2; i < damaged.size(); i += step)
            damaged[i] = char(damaged[i] ^ 0x5A);
        const std::string path = UseWaveOutput() + "/damaged.ogg";
        WriteAll(path, damaged);
        OggStream stream;
        // Refusing the file is a valid outcome, and so is -1 from decoding. The limit is the 44100
        // * 400 / 1000 = 17640 frames that were encoded.
        if (stream.Open(path, 0, 0)) {
            EXPECT_LE(DecodeAll(stream), long(44100 * 400 / 1000)) << step;
        }
    }
}
