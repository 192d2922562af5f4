/*
 * Turns a sound request into samples. MakeRecipe sends plain tones and noise to their own
 * generators; for the other kinds it creates a mono Mix, lets one recipe function add its layers
 * to it, sets the level and copies the result to the channels. The recipes share a pattern: per
 * frame, an envelope times an oscillator or filtered noise, with noise seeded from the request so
 * that a sound can be repeated. Oscillators and filters carry state from one call to the next, so
 * they are made outside the frame loops and called in frame order.
 */
#include "tools/sounds/Recipes.h"

#include "tools/sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Tools {

namespace {

using Kind = SoundRequest::Kind;

// Rounded down, with the product in 64 bits so that long sounds do not overflow: 250 ms at 44100
// gives 11025 frames.
size_t FramesOf(const SoundRequest& _request)
{
    return size_t(uint64_t(_request.rate) * _request.milliseconds / 1000);
}

// The request's end frequency, or _default when the line gives none.
double EndFrequency(const SoundRequest& _request, double _default)
{
    return _request.to > 0.0 ? _request.to : _default;
}

// A tone sweeping up, from 200 towards 480 for a frequency of 200, with a short burst of noise at
// the front.
void Pop(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator oscillator(_mix.rate);
    FilteredNoise noise(_mix.rate, _request.seed);
    // 4 ms, or 176 frames at 44100, cut down when the whole sound is shorter.
    const size_t click = std::min(frames, size_t(_mix.rate * 0.004));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.001, 5.0)
                        * oscillator.Next(Glide(_request.frequency, _request.frequency * 2.4, t), 1));
        if (i < click)
            _mix.Add(i, 0.4 * Envelope(i, click, 1.0, 3.0) * noise.LowPass(5000.0));
    }
}

void Bounce(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator oscillator(_mix.rate);
    const double seconds = double(frames) / _mix.rate;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        // A spring: the pitch rises into place and wobbles, the wobble dying away.
        const double wobble = 1.0 + 0.25 * std::sin(kTwoPi * 14.0 * t * seconds) * std::exp(-4.0 * t);
        // t * 5 reaches 1 a fifth of the way in, which is where the rise is over.
        const double frequency = Glide(_request.frequency * 0.7, _request.frequency, t * 5.0) * wobble;
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.003, 3.0) * oscillator.Next(frequency, 1));
    }
}

// A falling tone over a burst of dull noise. Both follow the request's frequency: 100 gives a tone
// going towards 55 and noise low-passed at 400.
void Land(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator oscillator(_mix.rate);
    FilteredNoise noise(_mix.rate, _request.seed);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.002, 6.0)
                        * oscillator.Next(Glide(_request.frequency, _request.frequency * 0.55, t)));
        _mix.Add(i, 0.5 * Envelope(i, frames, 1.0, 9.0) * noise.LowPass(_request.frequency * 4.0));
    }
}

void Fall(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator oscillator(_mix.rate);
    const double to = EndFrequency(_request, _request.frequency / 3.0);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        // A 2% swing six times a second, timed by the rate and so independent of the length.
        const double vibrato = 1.0 + 0.02 * std::sin(kTwoPi * 6.0 * double(i) / _mix.rate);
        const double frequency = Glide(_request.frequency, to, t) * vibrato;
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.01, 1.0) * oscillator.Next(frequency, 1));
    }
}

void Click(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator oscillator(_mix.rate);
    FilteredNoise noise(_mix.rate, _request.seed);
    // The noise covers the first third, and at least two frames even in a very short sound.
    const size_t tick = std::max<size_t>(2, frames / 3);
    for (size_t i = 0; i < frames; ++i) {
        _mix.Add(i, 0.8 * Envelope(i, frames, 1.0, 8.0) * oscillator.Next(_request.frequency));
        if (i < tick)
            _mix.Add(i, 0.6 * Envelope(i, tick, 1.0, 6.0) * noise.BandPass(1500.0, 8000.0));
    }
}

void Chime(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    // The octave above enters an eighth of the way in and is shortened to match, so both bells
    // stop together: with 8000 frames it starts at 1000 and lasts 7000.
    const size_t later = frames / 8;
    _mix.Bell(0, frames, _request.frequency, 1.0);
    _mix.Bell(later, frames - later, _request.frequency * 2.0, 0.4);
}

void Jingle(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    const size_t count = _request.notes.size();
    // Every note gets a step; the last one rings over three more.
    const size_t step = frames / (count + 3);
    for (size_t k = 0; k < count; ++k) {
        const size_t start = k * step;
        const double frequency = NoteFrequency(_request.notes[k]);
        // Each note is given all the time to the end, so earlier notes ring on under later ones.
        _mix.Bell(start, frames - start, frequency, 0.8);
        // The closing note gets a pluck an octave below for weight.
        if (k + 1 == count)
            _mix.Pluck(start, frames - start, frequency / 2.0, 0.4, 2);
    }
}

void Blast(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    Oscillator thump(_mix.rate);
    FilteredNoise noise(_mix.rate, _request.seed);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        // The noise darkens as it fades: for a frequency of 600 its cutoff moves from 1800 to 100.
        // The thump below keeps its fixed sweep whatever the request says.
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.002, 4.0)
                        * noise.LowPass(Glide(_request.frequency * 3.0, _request.frequency / 6.0, t)));
        _mix.Add(i, 0.8 * Envelope(i, frames, _mix.rate * 0.002, 6.0) * thump.Next(Glide(110.0, 40.0, t)));
    }
}

void Whoosh(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    FilteredNoise noise(_mix.rate, _request.seed);
    const double to = EndFrequency(_request, _request.frequency * 3.0);
    for (size_t i = 0; i < frames; ++i) {
        const double centre = Glide(_request.frequency, to, double(i) / frames);
        // The band runs from half to twice the moving centre, so it stays two octaves wide: a
        // centre of 1000 gives 500 to 2000.
        _mix.Add(i, Envelope(i, frames, frames * 0.4, 2.0) * noise.BandPass(centre / 2.0, centre * 2.0));
    }
}

void Chirp(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    const double to = EndFrequency(_request, _request.frequency * 1.5);
    // The seed sets the number of chirps, from 1 to 3; a seed of 4 gives 2.
    const size_t count = 1 + _request.seed % 3;
    const size_t slot = frames / count;
    // Each chirp fills four fifths of its slot and leaves a gap: 3000 frames and three chirps give
    // slots of 1000 with 800 sounding.
    const size_t length = slot * 4 / 5;
    for (size_t c = 0; c < count; ++c) {
        // A new oscillator for each chirp, so that they all start from the same state.
        Oscillator oscillator(_mix.rate);
        for (size_t i = 0; i < length; ++i) {
            const double t = double(i) / length;
            const double trill = 1.0 + 0.03 * std::sin(kTwoPi * 30.0 * double(i) / _mix.rate);
            _mix.Add(c * slot + i, Envelope(i, length, length * 0.1, 3.0)
                                       * oscillator.Next(Glide(_request.frequency, to, t) * trill, 1));
        }
    }
}

void Grunt(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    const double to = EndFrequency(_request, _request.frequency * 0.8);
    Oscillator voice(_mix.rate);
    FilteredNoise roughness(_mix.rate, _request.seed);
    // The buzz through a low-pass gives the closed, nasal sound of a snout.
    const double step = 1.0 - std::exp(-kTwoPi * 900.0 / _mix.rate);
    // The filter's memory, which must last across frames. Each frame moves it a fixed share of the
    // way to the input, about 12% at 44100.
    double nasal = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        // Slow noise varies the loudness of the voice around 1, which roughens it.
        const double rasp = 1.0 + 4.0 * roughness.LowPass(40.0);
        nasal += step * (voice.Next(Glide(_request.frequency, to, t), 6) * rasp - nasal);
        _mix.Add(i, Envelope(i, frames, _mix.rate * 0.015, 2.0) * nasal);
    }
}

// Noise made to loop without a seam. It renders a quarter more than is needed and blends that
// surplus over the beginning.
void Ambience(const SoundRequest& _request, Mix& _mix)
{
    const size_t frames = _mix.Frames();
    const size_t join = frames / 4;
    FilteredNoise bed(_mix.rate, _request.seed);
    // A different seed, so that the two layers do not run on the same random sequence.
    FilteredNoise air(_mix.rate, _request.seed + 1);
    std::vector<double> sound(frames + join);
    for (size_t i = 0; i < sound.size(); ++i) {
        // Two swells a loop, so the swell itself repeats with it.
        const double swell = 0.75 + 0.25 * std::sin(kTwoPi * 2.0 * double(i) / frames);
        sound[i] = swell * (bed.LowPass(_request.frequency) * 3.0 + 0.3 * air.BandPass(2000.0, 6000.0));
    }
    // The sound past the end fades into the start, so the end runs on into the start.
    for (size_t i = 0; i < frames; ++i) {
        // With 4000 frames and a join of 1000, frame 0 is wholly sound[4000], the natural
        // successor of the last frame, sound[3999]; frame 500 is half of each, and from 1000 on
        // the sound is unblended. The weights add up to 1. Below four frames join is 0 and neither
        // division by it is reached.
        const double fade = i < join ? double(i) / join : 1.0;
        _mix.Add(i, sound[i] * fade + (i < join ? sound[frames + i] * (1.0 - fade) : 0.0));
    }
}

// One bar's harmony, as used by the tables in Music; minor selects a third of 3 semitones instead
// of 4.
struct Chord {
    int root; // semitones above the key
    bool minor;
};

// A four-bar loop with one chord per bar, built from a sustained pad, a bass, a broken chord in
// eighths, and kick and hats. The seed picks the progression and the pattern, and also feeds the
// noise of the hats.
void Music(const SoundRequest& _request, Mix& _mix)
{
    static constexpr Chord kMajor[][4] = {{{0, false}, {7, false}, {9, true}, {5, false}},
                                          {{0, false}, {9, true}, {5, false}, {7, false}},
                                          {{0, false}, {5, false}, {7, false}, {5, false}}};
    static constexpr Chord kMinor[][4] = {{{0, true}, {8, false}, {3, false}, {10, false}},
                                          {{0, true}, {5, true}, {7, true}, {0, true}}};
    static constexpr int kPatterns[][8] = {{0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 3, 0, 2, 1, 3}, {3, 2, 1, 2, 0, 2, 1, 2}};
    const Chord* bars =
        _request.minor ? kMinor[_request.seed % std::size(kMinor)] : kMajor[_request.seed % std::size(kMajor)];
    // Dividing by 3 first makes the pattern change more slowly than the progression, so seeds
    // reach different pairings: in major, seeds 0 to 2 go through the progressions with pattern 0,
    // and seeds 3 to 5 with pattern 1.
    const int* pattern = kPatterns[(_request.seed / 3) % std::size(kPatterns)];

    const size_t frames = _mix.Frames();
    const size_t bar = frames / 4;
    const size_t beat = bar / 4;
    const size_t eighth = beat / 2;
    const double key = _request.frequency;
    // Equal temperament: 12 steps double the frequency, and 7 steps above 440 is about 659.
    auto semitones = [](double _frequency, int _steps) { return _frequency * std::pow(2.0, _steps / 12.0); };
    // Shared by all the bars, so the hats run through the noise rather than repeating it.
    FilteredNoise hats(_mix.rate, _request.seed);
    for (size_t b = 0; b < 4; ++b) {
        const Chord chord = bars[b];
        // Root, third, fifth and octave: {9, true} gives 9, 12, 16 and 21. The pad uses the first
        // three; the pattern indexes all four.
        const int tones[4] = {chord.root, chord.root + (chord.minor ? 3 : 4), chord.root + 7, chord.root + 12};
        const size_t start = b * bar;
        // The pad holds the chord into the next bar; past the loop's end it wraps to the start.
        for (int k = 0; k < 3; ++k) {
            Oscillator pad(_mix.rate);
            const size_t length = bar * 5 / 4;
            for (size_t i = 0; i < length; ++i)
                _mix.Add(start + i, 0.12 * Envelope(i, length, bar * 0.25, 1.0) * pad.Next(semitones(key, tones[k]), 2));
        }
        for (size_t beatIndex : {0u, 2u})
            _mix.Pluck(start + beatIndex * beat, 2 * beat, semitones(key / 2.0, chord.root), 0.5, 1);
        for (size_t e = 0; e < 8; ++e) {
            const double accent = e % 2 == 0 ? 0.26 : 0.18;
            // Each note lasts one and a half eighths and so overlaps the next; those on the beat
            // are louder.
            _mix.Pluck(start + e * eighth, eighth * 3 / 2, semitones(key * 2.0, tones[pattern[e]]), accent, 2);
        }
        for (size_t beatIndex = 0; beatIndex < 4; ++beatIndex) {
            const size_t at = start + beatIndex * beat;
            // The kick falls on the first and third beats, while the hat below sounds halfway
            // through every beat.
            if (beatIndex % 2 == 0) {
                Oscillator kick(_mix.rate);
                for (size_t i = 0; i < beat / 4; ++i)
                    _mix.Add(at + i, 0.5 * Envelope(i, beat / 4, 1.0, 5.0)
                                         * kick.Next(Glide(120.0, 45.0, double(i) / double(beat / 4))));
            }
            const size_t hat = beat / 10;
            for (size_t i = 0; i < hat; ++i)
                _mix.Add(at + eighth + i, 0.08 * Envelope(i, hat, 1.0, 4.0) * hats.BandPass(6000.0, 10000.0));
        }
    }
}

} // namespace

Pcm MakeRecipe(const SoundRequest& _request)
{
    if (_request.kind == Kind::Tone)
        return MakeTone(_request.frequency, _request.milliseconds, _request.rate, _request.channels, _request.amplitude);
    if (_request.kind == Kind::Noise)
        return MakeNoise(_request.milliseconds, _request.rate, _request.channels, _request.amplitude, _request.seed);
    // The last argument is true just for Music, whose pad runs past the end. Ambience closes its
    // own loop and stays within the frames.
    Mix mix(_request.rate, FramesOf(_request), _request.kind == Kind::Music);
    switch (_request.kind) {
    case Kind::Pop: Pop(_request, mix); break;
    case Kind::Bounce: Bounce(_request, mix); break;
    case Kind::Land: Land(_request, mix); break;
    case Kind::Fall: Fall(_request, mix); break;
    case Kind::Click: Click(_request, mix); break;
    case Kind::Chime: Chime(_request, mix); break;
    case Kind::Jingle: Jingle(_request, mix); break;
    case Kind::Blast: Blast(_request, mix); break;
    case Kind::Whoosh: Whoosh(_request, mix); break;
    case Kind::Chirp: Chirp(_request, mix); break;
    case Kind::Grunt: Grunt(_request, mix); break;
    case Kind::Ambience: Ambience(_request, mix); break;
    case Kind::Music: Music(_request, mix); break;
    // Listed although they returned earlier, so that the switch names these kinds too.
    case Kind::Tone:
    case Kind::Noise: break; // made above
    }
    // Done after all layers are summed. The request's amplitude is not used inside the recipes,
    // whose own gains set the balance between layers.
    mix.Normalise(_request.amplitude);
    Pcm pcm;
    pcm.rate = _request.rate;
    pcm.channels = _request.channels;
    pcm.samples.resize(mix.Frames() * _request.channels);
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = mix.samples[i / _request.channels];
    return pcm;
}

} // namespace Kelvane::Tools
