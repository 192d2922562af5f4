/*
 * Keeps a movie's sound in a queue of OpenAL buffers on a device and context of its own. Each
 * public call makes that context current for the calling thread and puts the previous one back on
 * leaving. Queue adds a buffer per call, and Reclaim, run from Queue, QueuedSeconds and Clear,
 * frees the processed ones and lowers the count of queued frames. The decoder reads that count as
 * seconds to decide how far ahead to work.
 */
#include "platform/video/MovieSound.h"

#include "platform/audio/AudioKit.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>

namespace Kelvane::Platform {

namespace {

// Makes the context current for this thread while it lives.
class ContextScope
{
public:
    // Scopes nest: the destructor of MovieSound calls Clear, which opens a second one. Restoring
    // the previous context, not null, leaves the outer scope's context current for the calls that
    // follow.
    explicit ContextScope(ALCcontext* _context) : m_previous(alcGetThreadContext()) { alcSetThreadContext(_context); }
    ~ContextScope() { alcSetThreadContext(m_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* m_previous;
};

} // namespace

struct MovieSound::Native
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    std::size_t queuedSamples = 0; // stereo frames in the buffers still queued
};

std::unique_ptr<MovieSound> MovieSound::Open()
{
    // Without this extension the context could only be set for the whole process, which would
    // disturb the game's own sound.
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_TRUE)
        return nullptr;
    auto native = std::make_unique<Native>();
    native->device = alcOpenDevice(nullptr);
    if (native->device == nullptr) {
        std::fprintf(stderr, "movie sound is off: no audio output\n");
        return nullptr;
    }
    // As the game's own sound: no effect sends or output limiter, which cost the mixer and
    // the voices' memory for nothing a movie's stereo track needs.
    native->context = AudioKit::CreateContext(native->device);
    if (native->context == nullptr) {
        alcCloseDevice(native->device);
        return nullptr;
    }
    ContextScope scope(native->context);
    alGenSources(1, &native->source);
    std::unique_ptr<MovieSound> sound(new MovieSound());
    sound->m_native = std::move(native);
    return sound;
}

MovieSound::~MovieSound()
{
    {
        // The source must be deleted while its context is current, so this scope closes before the
        // context is destroyed. The device goes last, since alcCloseDevice fails while a context
        // still exists on it.
        ContextScope scope(m_native->context);
        alSourceStop(m_native->source);
        Clear();
        alDeleteSources(1, &m_native->source);
    }
    alcDestroyContext(m_native->context);
    alcCloseDevice(m_native->device);
}

// Expects the caller to have made the context current.
void MovieSound::Reclaim()
{
    ALint processed = 0;
    alGetSourcei(m_native->source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_native->source, 1, &buffer);
        ALint bytes = 0;
        alGetBufferi(buffer, AL_SIZE, &bytes);
        // A stereo frame takes 4 bytes, so a 4096-byte buffer gives back 1024 frames. The minimum
        // keeps the unsigned count from wrapping below zero.
        m_native->queuedSamples -= std::min<std::size_t>(m_native->queuedSamples, static_cast<std::size_t>(bytes) / 4);
        alDeleteBuffers(1, &buffer);
    }
}

void MovieSound::Queue(const std::vector<std::int16_t>& _stereoSamples)
{
    // Fewer than two values do not make one stereo frame.
    if (_stereoSamples.size() < 2)
        return;
    ContextScope scope(m_native->context);
    Reclaim();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples, so the caller's vector may go right after this call.
    alBufferData(buffer, AL_FORMAT_STEREO16, _stereoSamples.data(),
                 static_cast<ALsizei>(_stereoSamples.size() * sizeof(std::int16_t)), kRate);
    alSourceQueueBuffers(m_native->source, 1, &buffer);
    m_native->queuedSamples += _stereoSamples.size() / 2;
}

double MovieSound::QueuedSeconds()
{
    ContextScope scope(m_native->context);
    Reclaim();
    // A buffer counts in full until it is processed, so the answer may run a little high. 22050
    // frames give 0.5 seconds, the point where FfmpegMovie::Update stops reading ahead.
    return static_cast<double>(m_native->queuedSamples) / kRate;
}

void MovieSound::Play()
{
    ContextScope scope(m_native->context);
    alSourcePlay(m_native->source);
}

void MovieSound::Pause()
{
    ContextScope scope(m_native->context);
    alSourcePause(m_native->source);
}

void MovieSound::Clear()
{
    ContextScope scope(m_native->context);
    // A stopped source has heard all its buffers: they all come back.
    alSourceStop(m_native->source);
    Reclaim();
    m_native->queuedSamples = 0;
}

} // namespace Kelvane::Platform
