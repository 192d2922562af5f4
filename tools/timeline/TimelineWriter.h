#pragma once
#include "tools/content/PackWriter.h"
#include "tools/timeline/TimelineSource.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Tools {

inline constexpr uint32_t kTimelineTag = MakeTypeTag("FlAn");

// The blob payload (behind the tag and size words) of a timeline animation:
// version 1 writes the short layer records without a version word.
std::vector<uint8_t> MakeTimelinePayload(const TimelineSource& _source);

} // namespace Kelvane::Tools
