#pragma once

#include "tools/sounds/Pcm.h"

#include <string>

namespace Kelvane::Tools {

// Encodes the samples as an Ogg Vorbis file at the given quality (-0.1 to 1.0);
// false (with a message) on failure.
bool WriteOgg(const std::string& _path, const Pcm& _pcm, float _quality);

} // namespace Kelvane::Tools
