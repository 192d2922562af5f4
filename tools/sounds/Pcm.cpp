/*
 * Synthesises the two simplest sounds, a sine tone and a noise burst. Both get a zeroed buffer of
 * the right size from MakeSilence and then fill it frame by frame, so length and layout are
 * settled in one place.
 */
#include "tools/sounds/Pcm.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace Kelvane::Tools {

namespace {

constexpr double kFadeSeconds = 0.005;

Pcm MakeSilence(uint32_t _milliseconds, uint32_t _rate, uint32_t _channels)
{
    Pcm pcm;
    pcm.rate = _rate;
    pcm.channels = _channels;
    // The 64-bit product matters for long sounds: 44100 * 100000 does not fit in 32 bits. Dividing
    // before multiplying by the channels keeps the buffer to whole frames.
    pcm.samples.assign(static_cast<size_t>(uint64_t(_rate) * _milliseconds / 1000) * _channels, 0.0f);
    return pcm;
}

} // namespace

Pcm MakeTone(double _frequency, uint32_t _milliseconds, uint32_t _rate, uint32_t _channels, float _amplitude)
{
    Pcm pcm = MakeSilence(_milliseconds, _rate, _channels);
    const size_t frames = pcm.GetFrameCount();
    // About 220 frames at 44100; the minimum of 1 prevents a division by zero.
    const double fadeFrames = std::max(1.0, kFadeSeconds * _rate);
    for (size_t i = 0; i < frames; ++i) {
        // Distance to the nearer end, counted from 1, so the first and last frames are equally
        // quiet.
        const double edge = std::min<double>(i + 1, frames - i);
        const double fade = std::min(1.0, edge / fadeFrames);
        const double value = _amplitude * fade * std::sin(2.0 * std::numbers::pi * _frequency * double(i) / _rate);
        std::fill_n(pcm.samples.begin() + i * _channels, _channels, static_cast<float>(value));
    }
    return pcm;
}

Pcm MakeNoise(uint32_t _milliseconds, uint32_t _rate, uint32_t _channels, float _amplitude, uint32_t _seed)
{
    Pcm pcm = MakeSilence(_milliseconds, _rate, _channels);
    std::mt19937 random(_seed);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    const size_t frames = pcm.GetFrameCount();
    for (size_t i = 0; i < frames; ++i) {
        const float decay = 1.0f - float(i) / float(frames);
        // Each channel draws its own values, so the channels differ.
        for (uint32_t c = 0; c < _channels; ++c)
            pcm.samples[i * _channels + c] = _amplitude * decay * spread(random);
    }
    return pcm;
}

} // namespace Kelvane::Tools
