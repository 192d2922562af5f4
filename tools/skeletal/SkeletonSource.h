/*
 * Plain value types that carry a skeleton from the JSON reader to the writers. A SkeletonSource
 * owns everything beneath it by value, and its parts refer to each other by position in its
 * vectors, so reordering bones or slots after filling them means renumbering every reference. The
 * types check nothing themselves.
 */
#pragma once

#include "platform/skeletal/DataFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A skeleton and its atlas as the writer takes them: indices instead of names, written as given.
namespace skeletal::tools {

struct RegionSource
{
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PageSource
{
    std::string file;
    int width = 0;
    int height = 0;
    std::vector<RegionSource> regions;
};

struct AtlasSource
{
    std::vector<PageSource> pages;
};

struct BoneSource
{
    std::string name;
    // -1 means no parent. The JSON reader accepts just an earlier bone as parent, so parents come
    // before their children.
    int parent = -1;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

struct SlotSource
{
    std::string name;
    int bone = 0;
    std::array<std::uint8_t, 4> colour = {255, 255, 255, 255};
    std::uint8_t blendMode = 0;
    std::string attachment;
};

struct AttachmentSource
{
    int slot = 0;
    std::string name;
    // Decides which of the fields below are written: the placement for a region, the three vectors
    // otherwise.
    format::AttachmentCode type = format::kRegionAttachment;
    std::string region;
    // A region attachment's placement.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    // A mesh's vertices and region texture coordinates (x, y pairs) and its triangles.
    std::vector<float> vertices;
    std::vector<float> uvs;
    std::vector<int> triangles;
};

struct SkinSource
{
    std::string name;
    std::vector<AttachmentSource> attachments;
};

struct KeySource
{
    float time = 0.0f;
    // The timeline's kind decides how many are used: one for rotate, two for translate and scale,
    // four for colour, and none for attachment keys, which use the string below.
    std::array<float, 4> values = {}; // colour keys: 0 to 255
    bool stepped = false;
    std::string attachment;
};

struct TimelineSource
{
    format::TimelineCode kind = format::kRotateTimeline;
    int target = 0;
    std::vector<KeySource> keys;
};

struct AnimationSource
{
    std::string name;
    float duration = 0.0f;
    std::vector<TimelineSource> timelines;
};

struct SkeletonSource
{
    // Not part of the .skel bytes; the command-line tool builds the output file names from it.
    std::string name;
    AtlasSource atlas;
    std::vector<BoneSource> bones;
    std::vector<SlotSource> slots;
    std::vector<SkinSource> skins;
    std::vector<AnimationSource> animations;
};

} // namespace skeletal::tools
