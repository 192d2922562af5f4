#include "platform/audio/AudioKit.h"

#include "platform/log/Log.h"
#include "platform/audio/Kit.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace Kelvane::AudioKit {

namespace {

// The kit's thread wakes when a buffer has played out (the other three still play meanwhile),
// a little after, so that it has; and at least this often, for a sound that started playing
// since. Each pass wakes the process, and a still screen with music playing pays for every one.
constexpr double kRefillSlackSeconds = 0.01;
constexpr double kLongestWaitSeconds = 0.25;

std::unique_ptr<Kit> s_kit;

void StreamLoop(Kit* _kit)
{
    alcSetThreadContext(_kit->context);
    std::unique_lock guard(_kit->lock);
    while (!_kit->stopping) {
        const double due = std::min(_kit->ServiceSounds() + kRefillSlackSeconds, kLongestWaitSeconds);
        ++_kit->streamPasses;
        _kit->streamed.notify_all();
        _kit->wake.wait_for(guard, std::chrono::duration<double>(due));
    }
    alcSetThreadContext(nullptr);
}

// Replaces the sound system's printer: the failure it would print is reported once by us.
void IgnoreSystemAudioError(const char*, int, const char*, int, const char*, ...) {}

// The sound system's own error printer writes several lines per failed device open;
// the one line that says sound is off is ours.
void QuietSystemAudioErrors()
{
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* library = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return;
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler")))
        set(&IgnoreSystemAudioError);
    // The library stays loaded: the handler lives as long as the process.
}

// The device and context, or none (sound off) with the reason logged.
bool OpenOutput(Kit& _kit)
{
    if (_kit.config.soundOff)
        return false;
    QuietSystemAudioErrors();
    const char* name = _kit.config.deviceName;
    const std::string shownName = name != nullptr ? name : "default";
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_TRUE) {
        Platform::LogError("Sound is off: OpenAL cannot give a thread its own context");
        return false;
    }
    if (_kit.config.output != nullptr) {
        _kit.context = _kit.config.output;
        _kit.device = alcGetContextsDevice(_kit.context);
        return true;
    }
    _kit.device = alcOpenDevice(name);
    if (_kit.device == nullptr) {
        Platform::LogError(("Sound is off: the audio output \"" + shownName + "\" cannot be opened").c_str());
        return false;
    }
    _kit.context = CreateContext(_kit.device);
    if (_kit.context == nullptr) {
        Platform::LogError(("Sound is off: the audio output \"" + shownName + "\" cannot mix").c_str());
        alcCloseDevice(_kit.device);
        _kit.device = nullptr;
        return false;
    }
    _kit.ownsOutput = true;
    return true;
}

} // namespace

Kit* GetKit()
{
    return s_kit.get();
}

double Kit::ServiceSounds()
{
    double due = kLongestWaitSeconds;
    for (const std::unique_ptr<Sound>& sound : sounds) {
        sound->Service(suspended);
        if (!suspended)
            due = std::min(due, sound->SecondsUntilRefill());
    }
    return due;
}

ContextScope::ContextScope(ALCcontext* _context)
    : m_previous(alcGetThreadContext())
{
    alcSetThreadContext(_context);
}

ContextScope::~ContextScope()
{
    alcSetThreadContext(m_previous);
}

bool Init(const Config& _config)
{
    if (s_kit != nullptr) {
        Platform::LogError("The audio kit is already started");
        return s_kit->context != nullptr;
    }
    auto kit = std::make_unique<Kit>();
    kit->config = _config;
    kit->resourceRoot = _config.resourceRoot != nullptr ? _config.resourceRoot : ".";
    kit->mixers.push_back(std::make_unique<Mixer>("master", nullptr));
    const bool soundOn = OpenOutput(*kit);
    kit->config.deviceName = nullptr; // the caller's text may not outlive this call
    kit->config.resourceRoot = nullptr;
    if (soundOn && kit->config.streamOnOwnThread)
        kit->streamer = std::thread(StreamLoop, kit.get());
    s_kit = std::move(kit);
    return soundOn;
}

bool IsStarted()
{
    return s_kit != nullptr;
}

bool IsSoundOn()
{
    return s_kit != nullptr && s_kit->context != nullptr;
}

void Update()
{
    if (s_kit == nullptr || s_kit->context == nullptr || s_kit->config.streamOnOwnThread)
        return;
    KitAccess access(*s_kit);
    s_kit->ServiceSounds();
}

void AwaitStreaming()
{
    if (s_kit == nullptr || !s_kit->streamer.joinable())
        return;
    std::unique_lock guard(s_kit->lock);
    // The thread is between passes while this holds the lock: the next one starts after now.
    const uint64_t next = s_kit->streamPasses + 1;
    s_kit->wake.notify_all();
    s_kit->streamed.wait(guard, [&] { return s_kit->streamPasses >= next || s_kit->stopping; });
}

// The sources pause and the device keeps running: pausing some devices (the wave-file
// writer among them) and starting them again damages their output.
void Suspend()
{
    if (s_kit == nullptr || s_kit->context == nullptr)
        return;
    KitAccess access(*s_kit);
    s_kit->suspended = true;
    for (const std::unique_ptr<Sound>& sound : s_kit->sounds)
        sound->Hold();
}

void Resume()
{
    if (s_kit == nullptr || s_kit->context == nullptr)
        return;
    KitAccess access(*s_kit);
    s_kit->suspended = false;
    s_kit->ServiceSounds();
}

void Shutdown()
{
    if (s_kit == nullptr)
        return;
    {
        std::lock_guard guard(s_kit->lock);
        s_kit->stopping = true;
    }
    s_kit->wake.notify_all();
    if (s_kit->streamer.joinable())
        s_kit->streamer.join();
    {
        KitAccess access(*s_kit);
        s_kit->sounds.clear();
        s_kit->mixers.clear();
    }
    if (s_kit->ownsOutput) {
        alcDestroyContext(s_kit->context);
        alcCloseDevice(s_kit->device);
    }
    s_kit.reset();
}

ALCcontext* CreateContext(ALCdevice* _device)
{
    ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    if (alcIsExtensionPresent(_device, "ALC_SOFT_output_limiter") != ALC_TRUE)
        attributes[2] = 0; // an output without it might refuse the whole request
    if (ALCcontext* context = alcCreateContext(_device, attributes))
        return context;
    alcGetError(_device); // the refusal is answered by the defaults
    return alcCreateContext(_device, nullptr);
}

} // namespace Kelvane::AudioKit
