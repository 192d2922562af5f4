#pragma once

#include "platform/audio/AudioKit.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::AudioKit {

class Mixer;
class Sound;

// The kit's state between Init and Shutdown. The mixers and sounds reach it through
// GetKit and change it only while holding its lock.
struct Kit {
    std::mutex lock;
    Config config;
    std::string resourceRoot;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr; // null while sound is off
    bool ownsOutput = false; // the kit opened the device and closes it
    bool suspended = false;
    std::vector<std::unique_ptr<Mixer>> mixers; // the master mixer first
    std::vector<std::unique_ptr<Sound>> sounds;
    std::thread streamer;
    std::condition_variable wake;
    bool stopping = false;
    // Passes the kit's thread has finished, each announced on streamed.
    uint64_t streamPasses = 0;
    std::condition_variable streamed;

    // Feeds every playing sound; with the lock held and the context current. Returns the
    // seconds until one of them has a buffer to refill.
    double ServiceSounds();
};

// Null outside Init and Shutdown.
Kit* GetKit();

// Makes the kit's context current for this thread only, for the scope. The kit never
// touches the process-wide current context, which the sound effects own.
class ContextScope {
public:
    explicit ContextScope(ALCcontext* _context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* m_previous;
};

// The kit's lock and its context together, for the calls that touch OpenAL.
class KitAccess {
public:
    explicit KitAccess(Kit& _kit)
        : m_guard(_kit.lock)
        , m_scope(_kit.context)
    {
    }

private:
    std::lock_guard<std::mutex> m_guard;
    ContextScope m_scope;
};

} // namespace Kelvane::AudioKit
