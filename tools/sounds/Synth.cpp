/*
 * Computes gains, pitches, noise and notes one frame at a time and sums them into a buffer.
 * Oscillator and FilteredNoise carry state between calls, so one object serves one continuous
 * sound and is called once per frame, in order. Bell and Pluck shape an Oscillator with Envelope
 * and pass the result to Add. Add sets no limit on the sum, so Normalise belongs after the last
 * note.
 */
#include "tools/sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Tools {

namespace {

// How far a one-pole low-pass moves towards its input in one frame at corner _corner.
double PoleStep(double _corner, uint32_t _rate)
{
    // The floor of 1 Hz keeps the step above zero, so the filter still moves. At 22050 frames a
    // second a 1000 Hz corner gives about 0.25.
    return 1.0 - std::exp(-kTwoPi * std::max(1.0, _corner) / _rate);
}

} // namespace

double Envelope(size_t _frame, size_t _frames, double _attack, double _sharpness)
{
    if (_frames < 2 || _frame + 1 >= _frames)
        return 0.0;
    // Limiting the attack to 1 through _frames - 1 avoids a division by zero below. With 50 frames
    // and an attack of 100 it becomes 49, and the sound rises until the last frame cuts it to 0.
    const double attack = std::max(1.0, std::min(_attack, double(_frames - 1)));
    const double frame = double(_frame);
    if (frame < attack)
        return frame / attack;
    const double t = (frame - attack) / (double(_frames - 1) - attack);
    if (_sharpness <= 0.0)
        return 1.0 - t;
    // Taking off the floor and rescaling makes the curve run from exactly 1 to exactly 0. With
    // sharpness 4 it is down to about 0.12 halfway.
    const double floor = std::exp(-_sharpness);
    return (std::exp(-_sharpness * t) - floor) / (1.0 - floor);
}

double Glide(double _from, double _to, double _t)
{
    // Equal steps of _t multiply the frequency equally: halfway from 400 to 1600 is 800, not 1000.
    // _from must not be zero.
    return _from * std::pow(_to / _from, std::clamp(_t, 0.0, 1.0));
}

double NoteFrequency(double _note)
{
    return 440.0 * std::pow(2.0, (_note - 69.0) / 12.0);
}

double Oscillator::Next(double _frequency, int _harmonics)
{
    double value = 0.0;
    double gain = 1.0;
    for (int h = 1; h <= _harmonics + 1; ++h, gain *= 0.5) {
        // Overtones above the Nyquist frequency would fold back as noise.
        if (_frequency * h < m_rate / 2.0)
            value += gain * std::sin(m_phase * h);
    }
    // Adding to the phase keeps the wave continuous when the frequency changes. Wrapping at a full
    // turn leaves the overtones alone, as they use whole multiples of the phase.
    m_phase = std::fmod(m_phase + kTwoPi * _frequency / m_rate, kTwoPi);
    return value;
}

double FilteredNoise::White()
{
    return double(m_random()) * (2.0 / double(std::mt19937::max())) - 1.0;
}

double FilteredNoise::LowPass(double _corner)
{
    m_low += PoleStep(_corner, m_rate) * (White() - m_low);
    return m_low;
}

double FilteredNoise::BandPass(double _low, double _high)
{
    const double white = White();
    m_high += PoleStep(_high, m_rate) * (white - m_high);
    // The second filter is fed by the first one's output, not by the white noise.
    m_band += PoleStep(_low, m_rate) * (m_high - m_band);
    return m_high - m_band;
}

void Mix::Add(size_t _frame, double _value)
{
    if (_frame >= samples.size()) {
        // The empty check also guards the modulo below against a zero size.
        if (!wraps || samples.empty())
            return;
        _frame %= samples.size();
    }
    samples[_frame] += float(_value);
}

void Mix::Bell(size_t _start, size_t _frames, double _frequency, double _gain)
{
    static constexpr double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.15}};
    for (const auto& [ratio, level] : kPartials) {
        if (_frequency * ratio >= rate / 2.0)
            continue;
        Oscillator oscillator(rate);
        // Higher partials die sooner, as on a struck bar.
        const double sharpness = 3.0 * ratio;
        for (size_t i = 0; i < _frames; ++i)
            Add(_start + i, _gain * level * Envelope(i, _frames, rate * 0.004, sharpness) * oscillator.Next(_frequency * ratio));
    }
}

void Mix::Pluck(size_t _start, size_t _frames, double _frequency, double _gain, int _harmonics)
{
    Oscillator oscillator(rate);
    for (size_t i = 0; i < _frames; ++i)
        Add(_start + i, _gain * Envelope(i, _frames, rate * 0.006, 4.0) * oscillator.Next(_frequency, _harmonics));
}

void Mix::Normalise(double _peak)
{
    float loudest = 0.0f;
    for (float sample : samples)
        loudest = std::max(loudest, std::fabs(sample));
    // A silent buffer stays silent instead of being divided by zero.
    if (loudest <= 0.0f)
        return;
    const float scale = float(_peak / loudest);
    for (float& sample : samples)
        sample *= scale;
}

} // namespace Kelvane::Tools
