#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace Kelvane::Tools {

// The pieces the sound recipes are made of: envelopes, swept oscillators, filtered
// noise and notes, all on mono float buffers at one rate. Everything is deterministic:
// noise comes from a seeded generator, so a manifest always makes the same files.

inline constexpr double kTwoPi = 6.283185307179586;

// Gain at frame _frame of _frames: a linear rise over _attack frames, then a fall whose
// steepness grows with _sharpness (0 is a straight line) and that is exactly 0 on the
// last frame, so a sound never ends on a click.
double Envelope(size_t _frame, size_t _frames, double _attack, double _sharpness);

// The frequency _t (0 to 1) of the way along a glide from _from to _to, evenly in pitch.
double Glide(double _from, double _to, double _t);

// Frequency of a MIDI note number (69 is A 440).
double NoteFrequency(double _note);

// A sine oscillator whose frequency may change every frame without a jump in the wave.
class Oscillator {
public:
    explicit Oscillator(uint32_t _rate) : m_rate(_rate) {}
    // The next sample of a sine at _frequency, plus _harmonics overtones, each softer by half.
    double Next(double _frequency, int _harmonics = 0);

private:
    uint32_t m_rate;
    double m_phase = 0.0;
};

// White noise through a low-pass filter whose corner may change every frame.
class FilteredNoise {
public:
    FilteredNoise(uint32_t _rate, uint32_t _seed) : m_rate(_rate), m_random(_seed) {}
    double White();
    double LowPass(double _corner);
    // The noise between two corners: the low-pass at _high less the low-pass at _low.
    double BandPass(double _low, double _high);

private:
    uint32_t m_rate;
    std::mt19937 m_random;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_band = 0.0;
};

// A mono buffer the recipes mix into.
struct Mix {
    uint32_t rate = 22050;
    std::vector<float> samples;
    // Whether notes running past the end carry on from the start: a loop then joins seamlessly.
    bool wraps = false;

    Mix(uint32_t _rate, size_t _frames, bool _wraps = false) : rate(_rate), samples(_frames, 0.0f), wraps(_wraps) {}
    size_t Frames() const { return samples.size(); }
    // Adds _value at _frame; past the end it is dropped, or wrapped to the start.
    void Add(size_t _frame, double _value);
    // A bell-like note: partials at 1, 2 and 3 times _frequency, the higher ones dying sooner.
    void Bell(size_t _start, size_t _frames, double _frequency, double _gain);
    // A plucked note: a quick rise and a fall to silence, with _harmonics overtones.
    void Pluck(size_t _start, size_t _frames, double _frequency, double _gain, int _harmonics);
    // Scales the buffer so its loudest sample is _peak.
    void Normalise(double _peak);
};

} // namespace Kelvane::Tools
