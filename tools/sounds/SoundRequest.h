#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// One sound to make: a manifest line or the words of a command line,
// "<path> <kind> [key=value ...]", e.g. "audio/sfx/pop.wav pop freq=520 ms=110". The path's
// extension picks the file kind (.wav or .ogg); Recipes.h says what each kind sounds like.
struct SoundRequest {
    enum class Kind { Tone, Noise, Pop, Bounce, Land, Fall, Click, Chime, Jingle, Blast, Whoosh, Chirp, Grunt, Ambience, Music };

    std::string path;
    Kind kind = Kind::Tone;
    double frequency = 440.0; // freq=
    double to = 0.0; // to=, where a glide ends; 0 leaves it to the kind
    std::vector<double> notes; // notes=72,76,79 (MIDI numbers), jingle only and required there
    bool minor = false; // mode=major|minor, music only
    uint32_t milliseconds = 300; // ms=
    uint32_t rate = 44100; // rate=
    uint32_t channels = 1; // channels=
    uint32_t bits = 16; // bits=, WAVE only
    float amplitude = 0.5f; // amp=
    float quality = 0.4f; // quality=, Ogg only
    uint32_t seed = 1; // seed=, noise only
};

// False with the reason in _error when a word is unknown or a value is out of range.
bool ParseSoundRequest(const std::vector<std::string>& _words, SoundRequest& _request, std::string& _error);

// Synthesises the sound and writes it under _folder at its relative path, making folders as needed.
bool MakeSound(const SoundRequest& _request, const std::string& _folder);

} // namespace Kelvane::Tools
