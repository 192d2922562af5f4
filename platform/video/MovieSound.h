#pragma once

#include "platform/video/MovieSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Platform {

// A movie's sound: 16-bit stereo samples queued on one OpenAL source of the player's own output,
// reached through a thread-local context so the game's sound keeps its own.
class MovieSound final : public MovieSource::SoundSink
{
public:
    static constexpr int kRate = 44100;

    // Null when there is no sound output (the movie then plays silently).
    static std::unique_ptr<MovieSound> Open();
    ~MovieSound() override;
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    void Queue(const std::vector<std::int16_t>& _stereoSamples) override;
    // Seconds queued and not yet heard.
    double QueuedSeconds() override;
    void Play();
    void Pause();
    // Drops everything queued.
    void Clear();

private:
    MovieSound() = default;
    void Reclaim();

    struct Native;
    std::unique_ptr<Native> m_native;
};

} // namespace Kelvane::Platform
