#pragma once

#include <string>

namespace Kelvane::Platform {

// Writes a short clip (MP4 for a path ending in ".mp4", else Matroska) with FFmpeg's own encoders:
// MPEG-4 pictures whose red level climbs frame by frame, and, when asked, a 440 Hz stereo tone as
// 16-bit PCM. False with the reason.
bool WriteClip(const std::string& _path, double _seconds, bool _withSound, std::string& _error);

} // namespace Kelvane::Platform
