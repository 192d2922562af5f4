#pragma once

#include "tools/sounds/Pcm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::AudioKit::Tests {

// Points OpenAL at its wave-file writer (44.1 kHz 16-bit stereo) through a config of
// ours, once per process, for tests that need an output but do not listen to it (those
// that listen render a LoopbackOutput); returns the folder that holds the config and the
// output file.
const std::string& UseWaveOutput();

// Writes the samples as an Ogg Vorbis file in the output folder; returns its path.
std::string MakeOggFile(const std::string& _name, const Tools::Pcm& _pcm);

// Sound heard: interleaved 16-bit samples.
struct WaveFile {
    uint32_t rate = 0;
    uint32_t channels = 0;
    std::vector<int16_t> samples;

    size_t GetFrameCount() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Loudness per 10 ms block: true where the block's RMS is above 1 % of full scale.
std::vector<bool> FindSoundingBlocks(const WaveFile& _wave);
size_t CountSounding(const std::vector<bool>& _blocks);
// The longest run of silent blocks that lies between two sounding ones.
size_t LongestInnerSilence(const std::vector<bool>& _blocks);
// The median RMS of the sounding blocks, 0 to 1: fades at the edges do not move it.
double SoundingLevel(const WaveFile& _wave);

} // namespace Kelvane::AudioKit::Tests
