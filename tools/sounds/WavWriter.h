#pragma once

#include "tools/sounds/Pcm.h"

#include <string>

namespace Kelvane::Tools {

// Writes a RIFF/WAVE file of integer PCM, 8 or 16 bits per sample; false (with a message) on failure.
bool WriteWav(const std::string& _path, const Pcm& _pcm, uint32_t _bitsPerSample);

} // namespace Kelvane::Tools
