#pragma once

#include <cstdint>

// Constants of the ".atlas" and ".skel" files, shared by the readers and the writer (see README.md).
namespace skeletal::format {

// The first line of an atlas.
inline constexpr char kAtlasHeader[] = "kelvane-atlas 1";

inline constexpr char kSkelMagic[4] = {'K', 'S', 'K', 'L'};
inline constexpr std::uint16_t kSkelVersion = 1;

enum AttachmentCode : std::uint8_t
{
    kRegionAttachment = 0,
    kMeshAttachment = 1,
};

enum TimelineCode : std::uint8_t
{
    kRotateTimeline = 0,
    kTranslateTimeline = 1,
    kScaleTimeline = 2,
    kColourTimeline = 3,
    kAttachmentTimeline = 4,
};

enum CurveCode : std::uint8_t
{
    kLinearCurve = 0,
    kSteppedCurve = 1,
};

inline constexpr std::uint8_t kBlendModeCount = 4; // normal, additive, multiply, screen

} // namespace skeletal::format
