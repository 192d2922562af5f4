/*
 * Writes short sounds into a temporary folder and reads them back to check the bytes of WAVE
 * files, the length and format of Ogg files, and the result when a file cannot be created. Most
 * tests call the writers directly; one goes through ParseSoundRequest and MakeSound, as the tool
 * does.
 */
#include "tools/sounds/OggWriter.h"
#include "tools/sounds/SoundRequest.h"
#include "tools/sounds/WavWriter.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace Kelvane::Tools;
namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture object, and the folder is made before and removed after it, so
// tests can't see one another's files.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        m_folder = fs::temp_directory_path() / ("sounds_test_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::vector<uint8_t> ReadAll(const fs::path& _path)
    {
        std::ifstream in(_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Puts the bytes together in little-endian order whatever the host's order is. The top byte is
    // made unsigned before the shift, which could otherwise reach an int's sign bit. There is no
    // bounds check, so the caller must know that the data is long enough.
    static uint32_t U32(const std::vector<uint8_t>& _bytes, size_t _at)
    {
        return _bytes[_at] | _bytes[_at + 1] << 8 | _bytes[_at + 2] << 16 | uint32_t(_bytes[_at + 3]) << 24;
    }
    static uint16_t U16(const std::vector<uint8_t>& _bytes, size_t _at) { return uint16_t(_bytes[_at] | _bytes[_at + 1] << 8); }

    fs::path m_folder;
};

} // namespace

TEST_F(SoundFiles, WaveHeaderMatchesTheSamples)
{
    struct Case {
        uint32_t channels, bits, milliseconds;
    };
    // 11 ms of 8-bit mono is an odd byte count and takes a pad byte.
    for (const Case c : {Case{1, 8, 11}, Case{2, 8, 10}, Case{1, 16, 10}, Case{2, 16, 10}}) {
        const fs::path path = m_folder / "t.wav";
        const Pcm pcm = MakeTone(1000.0, c.milliseconds, 8000, c.channels, 0.5f);
        ASSERT_TRUE(WriteWav(path.string(), pcm, c.bits));
        const std::vector<uint8_t> bytes = ReadAll(path);
        const uint32_t dataSize = uint32_t(pcm.GetFrameCount() * c.channels * c.bits / 8);
        // The 44 header bytes are 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
        // chunk's head. This is an ASSERT because the reads below index the bytes unchecked.
        ASSERT_EQ(bytes.size(), 44 + dataSize + dataSize % 2);
        EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        // The RIFF size leaves out its own tag and size field, 8 bytes together.
        EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(U16(bytes, 20), 1); // PCM
        EXPECT_EQ(U16(bytes, 22), c.channels);
        EXPECT_EQ(U32(bytes, 24), 8000u);
        // Bytes per second: 16-bit stereo gives 8000 * 2 * 16 / 8 = 32000.
        EXPECT_EQ(U32(bytes, 28), 8000u * c.channels * c.bits / 8);
        EXPECT_EQ(U16(bytes, 32), c.channels * c.bits / 8);
        EXPECT_EQ(U16(bytes, 34), c.bits);
        EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
        EXPECT_EQ(U32(bytes, 40), dataSize);
    }
}

TEST_F(SoundFiles, EightBitSilenceIsTheMidpoint)
{
    Pcm pcm;
    pcm.rate = 8000;
    // The last sample is beyond full scale and must come out as 255 like 1.0, not wrapped. Four
    // one-byte samples need no padding, so the bytes after the header are just these.
    pcm.samples = {0.0f, 1.0f, -1.0f, 2.0f};
    const fs::path path = m_folder / "s.wav";
    ASSERT_TRUE(WriteWav(path.string(), pcm, 8));
    const std::vector<uint8_t> bytes = ReadAll(path);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), (std::vector<uint8_t>{128, 255, 1, 255}));
}

TEST_F(SoundFiles, OggDecodesToTheSameLengthAndFormat)
{
    const fs::path path = m_folder / "m.ogg";
    const Pcm pcm = MakeTone(440.0, 250, 44100, 2, 0.5f);
    ASSERT_TRUE(WriteOgg(path.string(), pcm, 0.4f));
    OggVorbis_File file;
    // The file handle may be used only after a successful open, hence the ASSERT.
    ASSERT_EQ(ov_fopen(path.c_str(), &file), 0);
    const vorbis_info* info = ov_info(&file, -1);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);
    // Vorbis codes in blocks, so the exact count shows that the end of the stream is trimmed to
    // the sound's length.
    EXPECT_EQ(ov_pcm_total(&file, -1), ogg_int64_t(pcm.GetFrameCount()));
    ov_clear(&file);
}

TEST_F(SoundFiles, ManifestRequestWritesUnderTheFolder)
{
    SoundRequest request;
    std::string error;
    ASSERT_TRUE(ParseSoundRequest({"audio/sfx/click.wav", "noise", "ms=20", "rate=8000"}, request, error));
    ASSERT_TRUE(MakeSound(request, m_folder.string()));
    // 20 ms at 8000 Hz is 160 frames, each of 2 bytes with the default mono and 16 bits. The
    // subfolders did not exist before, so this also shows that MakeSound creates them.
    EXPECT_EQ(fs::file_size(m_folder / "audio/sfx/click.wav"), 44u + 160u * 2u);
}

TEST_F(SoundFiles, UnwritablePathFails)
{
    // The writers create no folders themselves; only MakeSound does, so a path in a folder that
    // does not exist must fail.
    EXPECT_FALSE(WriteWav((m_folder / "missing/x.wav").string(), MakeNoise(5, 8000, 1, 0.5f, 1), 16));
    EXPECT_FALSE(WriteOgg((m_folder / "missing/x.ogg").string(), MakeNoise(5, 8000, 1, 0.5f, 1), 0.4f));
}
