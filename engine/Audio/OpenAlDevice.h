#pragma once

#include <AL/alc.h>

namespace Kelvane::Fizzgrove {

// The process-wide OpenAL output of the sound effects: opened by the first holder,
// closed when the last lets go. It is the process's current context; the music kit holds it
// too and plays on it, so that both mix on one device.
class OpenAlDevice {
public:
    // Counts one more holder; the first opens the default device and makes its context
    // current. False (sound off, reason logged) when no output could be opened.
    static bool Acquire();
    // At the last holder, destroys the context and closes the device.
    static void Release();
    // Null while sound is off or no holder is left.
    static ALCcontext* GetContext();
    // Whether the output failed to open: it is not tried again while the game runs.
    static bool IsOff();
    // The output a first holder plays on from now on instead of opening the default device: one
    // the caller keeps open while anyone holds it (a test's loopback). Null: the default again.
    static void SetOutput(ALCcontext* _output);
};

} // namespace Kelvane::Fizzgrove
