#pragma once
#include "engine/Serialisation/Blob.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "tools/content/ByteWriter.h"
#include "tools/timeline/TimelineWriter.h"

#include <memory>
#include <vector>

namespace Kelvane::Engine::Testing {

// The whole blob of a source: tag, size word, payload.
inline std::vector<uint8_t> MakeTimelineBlob(const Tools::TimelineSource& _source)
{
    const std::vector<uint8_t> payload = Tools::MakeTimelinePayload(_source);
    Tools::ByteWriter out;
    out.WriteU32(Tools::kTimelineTag);
    out.WriteU32(uint32_t(payload.size() + Blob::kHeadSize));
    out.WriteBytes(payload);
    return out.TakeBytes();
}

// The data read from the source; null when the reader refused it.
inline std::unique_ptr<FlashAnimationData> LoadTimeline(const Tools::TimelineSource& _source)
{
    const std::vector<uint8_t> bytes = MakeTimelineBlob(_source);
    Blob blob(bytes.data(), uint32_t(bytes.size()));
    auto data = std::make_unique<FlashAnimationData>();
    if (!data->LoadFromBlob(blob))
        return nullptr;
    return data;
}

// A layer of the given kind over its channel, graphic or frame list.
inline Tools::TimelineLayer MakeLayer(uint32_t _id, uint32_t _type, uint32_t _reference, uint32_t _parent = 0,
                                      const char* _name = "")
{
    Tools::TimelineLayer layer;
    layer.id = _id;
    layer.type = _type;
    layer.reference = _reference;
    layer.parentId = _parent;
    layer.name = _name;
    return layer;
}

// A straight curve through (time, value) keys, controls at the thirds.
inline Tools::TimelineCurve StraightCurve(uint32_t _slot, std::initializer_list<std::pair<float, float>> _keys)
{
    Tools::TimelineCurve curve;
    curve.slot = _slot;
    for (const auto& [time, value] : _keys) {
        Tools::TimelinePoint point{value, value, value, time};
        if (!curve.points.empty()) {
            Tools::TimelinePoint& previous = curve.points.back();
            const float third = (value - previous.value) / 3.0f;
            previous.outControl = previous.value + third;
            point.inControl = value - third;
        }
        curve.points.push_back(point);
    }
    return curve;
}

} // namespace Kelvane::Engine::Testing
