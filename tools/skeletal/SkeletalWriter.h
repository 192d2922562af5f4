#pragma once

#include "tools/skeletal/SkeletonSource.h"

#include <string>

namespace skeletal::tools {

// The ".skel" bytes of a skeleton; values are encoded as given, unchecked, so tests can make
// malformed files as well as sound ones.
std::string WriteSkel(const SkeletonSource& _skeleton);
// The ".atlas" text of an atlas.
std::string WriteAtlas(const AtlasSource& _atlas);

} // namespace skeletal::tools
