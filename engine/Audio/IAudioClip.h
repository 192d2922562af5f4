#pragma once

#include "engine/Core/Class.h"

namespace Kelvane::Fizzgrove {

// A sound effect the audio manager can play by id.
class IAudioClip : public Engine::Object {
    KELVANE_CLASS(IAudioClip, Engine::Object)

public:
    // Starts the sound once or looping until its channel is stopped; the channel
    // (0 to 23), or -1 when nothing started.
    virtual int Play(bool _once) = 0;
    // Whether the sound can be played at all.
    virtual bool IsReady() const = 0;
};

} // namespace Kelvane::Fizzgrove
