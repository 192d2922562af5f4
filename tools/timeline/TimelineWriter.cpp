/*
 * Flattens a TimelineSource into bytes in one pass: header, layers, channels with their curves and
 * points, then frame lists. Each sequence is preceded by its count and the fields follow in a
 * fixed order without names, so a change of order here changes the format for its reader. Values
 * are neither checked nor corrected on the way.
 */
#include "tools/timeline/TimelineWriter.h"

#include "tools/content/ByteWriter.h"

namespace Kelvane::Tools {

namespace {

// The long form adds two groups in different places: pivot and size before the name, the three
// times after it. The short form leaves both out, whatever the layer holds.
void WriteLayer(ByteWriter& _out, const TimelineLayer& _layer, bool _long)
{
    _out.WriteU32(_layer.id);
    _out.WriteU32(_layer.type);
    _out.WriteU32(_layer.reference);
    _out.WriteU32(_layer.parentId);
    _out.WriteF32(_layer.x);
    _out.WriteF32(_layer.y);
    if (_long) {
        _out.WriteF32(_layer.pivotX);
        _out.WriteF32(_layer.pivotY);
        _out.WriteF32(_layer.width);
        _out.WriteF32(_layer.height);
    }
    _out.WriteCString(_layer.name);
    if (_long) {
        _out.WriteF32(_layer.start);
        _out.WriteF32(_layer.stop);
        _out.WriteF32(_layer.end);
    }
}

void WriteChannel(ByteWriter& _out, const TimelineChannel& _channel)
{
    _out.WriteU32(_channel.id);
    _out.WriteF32(_channel.endTime);
    _out.WriteU32(uint32_t(_channel.curves.size()));
    for (const TimelineCurve& curve : _channel.curves) {
        _out.WriteU32(curve.slot);
        _out.WriteU32(curve.easeId);
        _out.WriteF32(curve.easeStrength);
        _out.WriteU32(uint32_t(curve.points.size()));
        for (const TimelinePoint& point : curve.points) {
            _out.WriteF32(point.value);
            _out.WriteF32(point.inControl);
            _out.WriteF32(point.outControl);
            _out.WriteF32(point.time);
        }
    }
}

} // namespace

std::vector<uint8_t> MakeTimelinePayload(const TimelineSource& _source)
{
    ByteWriter out;
    // The first word tells the forms apart, as a count is not negative and a negated version is.
    // Three layers start with 3 in version 1 and with -2, 3 in version 2. Only version 2 gets long
    // layer records; a version of 3 would write -3 and short ones.
    if (_source.version == 1) {
        out.WriteS32(int32_t(_source.layers.size()));
    } else {
        out.WriteS32(-_source.version);
        out.WriteS32(int32_t(_source.layers.size()));
    }
    for (const TimelineLayer& layer : _source.layers)
        WriteLayer(out, layer, _source.version == 2);
    out.WriteU32(uint32_t(_source.channels.size()));
    for (const TimelineChannel& channel : _source.channels)
        WriteChannel(out, channel);
    out.WriteU32(uint32_t(_source.frameLists.size()));
    for (const TimelineFrameList& list : _source.frameLists) {
        out.WriteU32(list.id);
        out.WriteU32(uint32_t(list.frames.size()));
        for (const TimelineFrame& frame : list.frames) {
            out.WriteF32(frame.time);
            out.WriteU32(frame.graphicId);
            out.WriteF32(frame.offsetX);
            out.WriteF32(frame.offsetY);
        }
    }
    return out.TakeBytes();
}

} // namespace Kelvane::Tools
