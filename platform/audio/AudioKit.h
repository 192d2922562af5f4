#pragma once

// The audio kit: streamed sounds routed through a tree of named mixers, played on an
// OpenAL device of its own. Start it once with Init and end it with Shutdown; the
// mixers and sounds it hands out live until they are destroyed or the kit shuts down.
// Calls may come from any thread: the kit locks its own state. Init and Shutdown
// run while no other call is under way.

#include <AL/alc.h>

namespace Kelvane::AudioKit {

struct Config {
    // Streams from a thread of the kit's own; when false, Update does the streaming.
    bool streamOnOwnThread = false;
    // The OpenAL output device to open; null for the default one.
    const char* deviceName = nullptr;
    // An output the caller opened and keeps open until Shutdown (a test renders a loopback
    // device by hand); the kit plays on it and opens no device of its own.
    ALCcontext* output = nullptr;
    // Starts with sound off without looking for an output: the caller found none and said why.
    bool soundOff = false;
    // The folder that resource paths of sounds are relative to.
    const char* resourceRoot = ".";
};

// Starts the kit with its master mixer. When no output device opens, the kit still
// starts with sound off: mixers work, sounds cannot be made, and the result is false.
bool Init(const Config& _config = Config());
// Whether Init ran (and Shutdown has not), and whether it found an output to play on.
bool IsStarted();
bool IsSoundOn();
// Once per frame. Without a thread of its own the kit streams here.
void Update();
// With a thread of its own: wakes it and returns once it has fed every playing sound, for an
// output mixed faster than it plays (a test's loopback) that must not run ahead of the streams.
void AwaitStreaming();
// Silences all output without losing the place of any sound, while the program is inactive.
void Suspend();
void Resume();
// Destroys every sound and mixer and closes the device.
void Shutdown();

// A context on _device as the game's sounds want it: no effect sends (every voice is smaller) and
// no output limiter (the game's mix stays below full scale, so its gain never moved, yet it cost
// the mixer more than the mixing). A player's own OpenAL settings still win. With the device's
// defaults when it refuses that; null, with the device's error set, when it refuses those too.
ALCcontext* CreateContext(ALCdevice* _device);

} // namespace Kelvane::AudioKit
