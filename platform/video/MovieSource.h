#pragma once

#include "platform/video/MoviePlayer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// One open movie, decoded on the caller's thread as the player's clock moves. Built into the
// video module, so FFmpeg is loaded only when a first movie opens; the module's entry,
// kVideoModuleEntry, returns its VideoModule table.
class MovieSource
{
public:
    // Where the sound goes; QueuedSeconds tells how far ahead of the clock it is.
    class SoundSink
    {
    public:
        virtual ~SoundSink() = default;
        virtual void Queue(const std::vector<std::int16_t>& _stereoSamples) = 0;
        virtual double QueuedSeconds() = 0;
    };

    virtual ~MovieSource() = default;
    virtual bool HasPictures() const = 0;
    virtual bool HasSound() const = 0;
    // 0 when the file does not say.
    virtual double Duration() const = 0;
    // Goes back to the nearest point before _seconds; sound before it is dropped.
    virtual void Seek(double _seconds) = 0;
    // Decodes up to _now: the latest picture due into _picture (its serial grows), sound up to a
    // little ahead into _sound (null plays none). True once everything is decoded.
    virtual bool Update(double _now, SoundSink* _sound, MoviePlayer::Picture& _picture) = 0;
};

struct VideoModule
{
    // Opens the file or address (file, http, https only) on the calling thread, which it blocks;
    // _abandoned stops it. Null when it fails, with _networkFailure telling whether the network
    // could not be reached.
    MovieSource* (*open)(const std::string& _url, const std::atomic<bool>* _abandoned, bool& _networkFailure);
};

inline constexpr const char* kVideoModuleFile = "libkelvane_video.so";
inline constexpr const char* kVideoModuleEntry = "KelvaneVideoModule";

} // namespace Kelvane::Platform
