#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvane::Tools {

// Interleaved samples in -1..1, the common form every sound writer takes.
struct Pcm {
    uint32_t rate = 44100;
    uint32_t channels = 1;
    std::vector<float> samples;

    size_t GetFrameCount() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// A sine tone of the given frequency; short fades at both ends keep it from clicking.
Pcm MakeTone(double _frequency, uint32_t _milliseconds, uint32_t _rate, uint32_t _channels, float _amplitude);
// A burst of white noise that fades out over its length; the seed makes it repeatable.
Pcm MakeNoise(uint32_t _milliseconds, uint32_t _rate, uint32_t _channels, float _amplitude, uint32_t _seed);

} // namespace Kelvane::Tools
