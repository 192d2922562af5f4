#include "engine/Audio/OpenAlDevice.h"

#include "engine/Core/Log.h"
#include "platform/audio/AudioKit.h"

#include <AL/al.h>

namespace Kelvane::Fizzgrove {

namespace {

ALCdevice* s_device = nullptr; // null while playing on an output the caller owns
ALCcontext* s_context = nullptr;
ALCcontext* s_output = nullptr;
int s_holders = 0;
// An output that did not open is not tried again: each try costs time and the
// audio system's own complaints, and the answer does not change while the game runs.
bool s_failed = false;

void PlaceListener()
{
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 1.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, orientation);
}

void Open()
{
    if (s_failed)
        return;
    if (s_output != nullptr) {
        s_context = s_output;
        alcMakeContextCurrent(s_context);
        PlaceListener();
        return;
    }
    // The music kit already tried the default output and said why sound is off.
    if (AudioKit::IsStarted() && !AudioKit::IsSoundOn()) {
        s_failed = true;
        return;
    }
    s_device = alcOpenDevice(nullptr);
    if (s_device == nullptr) {
        Engine::LogError("Sound effects are off: the default audio output cannot be opened");
        s_failed = true;
        return;
    }
    s_context = AudioKit::CreateContext(s_device);
    if (s_context == nullptr || alcMakeContextCurrent(s_context) != ALC_TRUE) {
        Engine::LogError("Sound effects are off: the default audio output cannot mix");
        if (s_context != nullptr)
            alcDestroyContext(s_context);
        alcCloseDevice(s_device);
        s_context = nullptr;
        s_device = nullptr;
        s_failed = true;
        return;
    }
    PlaceListener();
}

} // namespace

bool OpenAlDevice::Acquire()
{
    if (s_holders++ == 0)
        Open();
    return s_context != nullptr;
}

void OpenAlDevice::Release()
{
    if (s_holders == 0 || --s_holders > 0)
        return;
    if (s_context != nullptr) {
        if (alcGetCurrentContext() == s_context)
            alcMakeContextCurrent(nullptr);
        if (s_device != nullptr)
            alcDestroyContext(s_context);
        s_context = nullptr;
    }
    if (s_device != nullptr) {
        alcCloseDevice(s_device);
        s_device = nullptr;
    }
}

ALCcontext* OpenAlDevice::GetContext()
{
    return s_context;
}

bool OpenAlDevice::IsOff()
{
    return s_failed;
}

void OpenAlDevice::SetOutput(ALCcontext* _output)
{
    s_output = _output;
}

} // namespace Kelvane::Fizzgrove
