#pragma once

#include <string>
#include <string_view>

namespace Kelvane::Platform {

// Writes a short clip (MP4 for a path ending in ".mp4", else Matroska) with FFmpeg's own encoders:
// MPEG-4 pictures whose red level climbs frame by frame, and, when asked, a 440 Hz stereo tone as
// 16-bit PCM. False with the reason.
bool WriteClip(const std::string& _path, double _seconds, bool _withSound, std::string& _error);

// Writes a silent clip of a PNG picture at its own size (rounded down to even sides) that closes
// in slowly on the picture's middle, as an advert does. False with the reason, also for bytes
// that are not a PNG.
bool WritePictureClip(const std::string& _path, double _seconds, std::string_view _png, std::string& _error);

} // namespace Kelvane::Platform
