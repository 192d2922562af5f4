#pragma once

#include "tools/skeletal/SkeletonSource.h"

#include <string>

namespace skeletal::tools {

// Reads the JSON description of a skeleton and its atlas (see README.md), turning names into
// indices; false with _error naming the place and the problem when the text is not sound.
bool ReadJsonSource(const std::string& _text, SkeletonSource& _skeleton, std::string& _error);

} // namespace skeletal::tools
