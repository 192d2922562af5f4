#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// A timeline animation as our content describes it, field for field what the
// engine's "FlAn" reader takes. The writer stores it as given, so tests can
// also describe broken animations.
struct TimelineLayer {
    uint32_t id = 0;
    uint32_t type = 1; // 1 channel-driven, 2 fixed graphic, 3 frame sequence
    uint32_t reference = 0;
    uint32_t parentId = 0;
    float x = 0.0f;
    float y = 0.0f;
    // Version 2 only.
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = -1.0f;
    float height = -1.0f;
    float start = -1.0f;
    float stop = -1.0f;
    float end = -1.0f;
    std::string name;
};

struct TimelinePoint {
    float value = 0.0f;
    float inControl = 0.0f;
    float outControl = 0.0f;
    float time = 0.0f;
};

struct TimelineCurve {
    uint32_t slot = 0; // 0 x, 1 y, 2 scale x, 3 scale y, 4 rotation (degrees), 5 alpha
    uint32_t easeId = 0;
    float easeStrength = 0.0f;
    std::vector<TimelinePoint> points;
};

struct TimelineChannel {
    uint32_t id = 0;
    float endTime = 0.0f;
    std::vector<TimelineCurve> curves;
};

struct TimelineFrame {
    float time = 0.0f;
    uint32_t graphicId = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

struct TimelineFrameList {
    uint32_t id = 0;
    std::vector<TimelineFrame> frames;
};

struct TimelineSource {
    int32_t version = 2;
    std::vector<TimelineLayer> layers;
    std::vector<TimelineChannel> channels;
    std::vector<TimelineFrameList> frameLists;
};

} // namespace Kelvane::Tools
