/*
 * Gives the audio tests a private output folder and measures the sound they rendered. The first
 * use of the folder writes an OpenAL config and points the environment at it; Ogg files for the
 * tests go into the same folder. The measuring half cuts a wave into blocks, marks those loud
 * enough to count as sounding, and derives counts, gaps and a typical level from these marks.
 */
#include "platform/audio/tests/WaveOutput.h"

#include "tools/sounds/OggWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace Kelvane::AudioKit::Tests {

namespace {

namespace fs = std::filesystem;

// 10 ms at 44100 Hz. The wave's own rate isn't consulted, so blocks last 10 ms at that rate only.
constexpr size_t kBlockFrames = 441;
constexpr double kSoundingLevel = 0.01;

// RMS of one block over all channels, scaled so that a constant sample of 16384 gives 0.5. The
// block must lie wholly inside the wave; callers ensure this by dividing the frame count by the
// block size.
double BlockLevel(const WaveFile& _wave, size_t _block)
{
    double sum = 0.0;
    const size_t first = _block * kBlockFrames * _wave.channels;
    const size_t count = kBlockFrames * _wave.channels;
    for (size_t i = first; i < first + count; ++i)
        sum += double(_wave.samples[i]) * _wave.samples[i];
    return std::sqrt(sum / double(count)) / 32768.0;
}

} // namespace

// The process's output folder, taken away when the process ends: each test program run
// made one, and they piled up in the temporary folder.
struct WaveOutputFolder {
    std::string path;
    WaveOutputFolder()
    {
        const fs::path folder = fs::temp_directory_path() / ("platform_audio_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream config(folder / "alsoft.conf");
        config << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                  "hrtf = false\ndither = false\n"
               << "[wave]\nfile = " << (folder / "out.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        path = folder.string();
    }
    ~WaveOutputFolder()
    {
        // The error code overload keeps a failed removal from throwing out of a destructor.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

const std::string& UseWaveOutput()
{
    // Built on the first call, which has to come before OpenAL reads its environment, and
    // destroyed at normal process exit.
    static const WaveOutputFolder folder;
    return folder.path;
}

std::string MakeOggFile(const std::string& _name, const Tools::Pcm& _pcm)
{
    const std::string path = UseWaveOutput() + "/" + _name;
    return Tools::WriteOgg(path, _pcm, 0.4f) ? path : std::string();
}

std::vector<bool> FindSoundingBlocks(const WaveFile& _wave)
{
    // The division drops an incomplete last block. A wave with no channels has no frames and so no
    // blocks.
    std::vector<bool> blocks(_wave.GetFrameCount() / kBlockFrames);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = BlockLevel(_wave, i) > kSoundingLevel;
    return blocks;
}

size_t CountSounding(const std::vector<bool>& _blocks)
{
    return size_t(std::count(_blocks.begin(), _blocks.end(), true));
}

size_t LongestInnerSilence(const std::vector<bool>& _blocks)
{
    size_t longest = 0, run = 0;
    bool seenSound = false;
    // A run counts only once a sounding block closes it. Two silent, one sounding, three silent,
    // one sounding, five silent gives 3: the leading run has no sound before it and the trailing
    // one is never closed.
    for (bool sounding : _blocks) {
        if (sounding) {
            if (seenSound)
                longest = std::max(longest, run);
            seenSound = true;
            run = 0;
        } else
            ++run;
    }
    return longest;
}

double SoundingLevel(const WaveFile& _wave)
{
    const std::vector<bool> blocks = FindSoundingBlocks(_wave);
    std::vector<double> levels;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i])
            levels.push_back(BlockLevel(_wave, i));
    if (levels.empty())
        return 0.0;
    // Puts just the middle element in place, without a full sort. With an even count it is the
    // upper one: of 0.1, 0.2, 0.3 and 0.4 it gives 0.3.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

} // namespace Kelvane::AudioKit::Tests
