/*
 * Reads a timeline from a blob in three consecutive sections, layers, channels and frame lists,
 * into maps keyed by id that own their records. Counts are checked against the bytes left before
 * storage is made for them, and the first failure stops the load and empties the maps. Channel
 * curves exist only while their channel is read: Bake turns them into tracks, drawing on one
 * sample budget for the whole load. Lookups afterwards lend out pointers into the maps, and a
 * created player is given a pointer to this data.
 */
#include "engine/Timeline/FlashAnimationData.h"

#include "engine/Core/Log.h"
#include "engine/Graphics/KeyedLookup.h"
#include "engine/Serialisation/Blob.h"
#include "engine/Timeline/ChannelBaker.h"
#include "engine/Timeline/FlashPlayer.h"

#include <cstdio>
#include <memory>

namespace Kelvane::Engine {

namespace {

// Smallest stored sizes, so that a count is checked against the bytes left
// before anything is made for it.
constexpr uint32_t kMinLayerSize = 6 * 4 + 1;
// Channel id, end time and curve count; a channel may hold no curves.
constexpr uint32_t kMinChannelSize = 3 * 4;
constexpr uint32_t kCurveHeadSize = 4 * 4; // slot, ease id, strength, point count
constexpr uint32_t kPointSize = 4 * 4;
// Time, graphic id and the two offsets.
constexpr uint32_t kFrameSize = 4 * 4;

// Returns false in every case, so that a reader can log and give up in one return statement.
bool Fail(const char* _what, uint32_t _id)
{
    char line[160];
    std::snprintf(line, sizeof(line), "timeline animation: %s (record %u)", _what, _id);
    LogError(line);
    return false;
}

bool Fits(const Blob& _blob, uint32_t _count, uint32_t _size)
{
    // The product is formed in 64 bits: 0x10000000 points of 16 bytes would wrap to 0 in 32 bits
    // and seem to fit.
    return uint64_t(_count) * _size <= _blob.GetRemaining();
}

// Inserts by id; a later record with a known id is dropped.
template <typename T>
void Keep(Map<uint32_t, T*>& _map, uint32_t _id, T* _record)
{
    // The map owns the record from here on. A rejected one is already deleted when this returns,
    // so callers must not touch the record afterwards.
    if (!_map.Insert(_id, _record))
        delete _record;
}

// The caller has already read the slot number, so this starts at the ease id. The ease id and
// strength are read only to move past them.
bool ReadCurve(Blob& _blob, uint32_t _channelId, FlashCurve& _curve)
{
    uint32_t easeId = 0;
    float strength = 0.0f;
    uint32_t count = 0;
    _blob.ReadU32(easeId);
    _blob.ReadF32(strength);
    _blob.ReadU32(count);
    if (_blob.HasOverrun())
        return Fail("curve cut short", _channelId);
    // An empty curve marks a slot as not given, both in Bake and in the duplicate check of
    // ReadChannels, and the bakers read point 0 unconditionally.
    if (count == 0)
        return Fail("curve without points", _channelId);
    if (!Fits(_blob, count, kPointSize))
        return Fail("curve points past the end", _channelId);
    _curve.SetCapacity(count);
    // Fits has shown that all the points are present, so the loop needs no overrun check of its
    // own.
    for (uint32_t i = 0; i < count; ++i) {
        FlashCurvePoint point;
        _blob.ReadF32(point.value);
        _blob.ReadF32(point.inControl);
        _blob.ReadF32(point.outControl);
        _blob.ReadF32(point.time);
        _curve.Add(point);
    }
    return true;
}

// Needs a track with at least one key, which both bakers add before anything else.
float LastKeyTime(const FlashChannelTrack* _track)
{
    return _track->times[_track->times.GetCount() - 1];
}

// Position curves bake together as a path when both are given; the channel
// lasts at least until its latest key. Null, or why the channel cannot be baked.
const char* Bake(const FlashCurve (&_curves)[kSlotCount], FlashAnimationChannel& _channel, uint32_t& _budget)
{
    constexpr const char* kOverBudget = "curves need more samples than any animation";
    const FlashCurve& x = _curves[kSlotPositionX];
    const FlashCurve& y = _curves[kSlotPositionY];
    // With only one position curve present, this is skipped and the loop below bakes that curve by
    // its own travel.
    if (x.GetCount() != 0 && y.GetCount() != 0) {
        if (y.GetCount() < x.GetCount())
            return "y position curve shorter than the x curve";
        // The tracks belong to the channel before they are baked, so its destructor frees them if
        // the budget runs out.
        _channel.tracks[kSlotPositionX] = new FlashChannelTrack();
        _channel.tracks[kSlotPositionY] = new FlashChannelTrack();
        if (!ChannelBaker::BakePath(x, y, *_channel.tracks[kSlotPositionX], *_channel.tracks[kSlotPositionY], _budget))
            return kOverBudget;
    }
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        // Position tracks made by the path above are already set and are not baked twice.
        if (_curves[slot].GetCount() != 0 && _channel.tracks[slot] == nullptr) {
            _channel.tracks[slot] = new FlashChannelTrack();
            if (!ChannelBaker::BakeCurve(_curves[slot], *_channel.tracks[slot], _budget))
                return kOverBudget;
        }
        // The end time only ever grows: a stored 1.0 with a last key at 1.5 becomes 1.5, while a
        // stored 2.0 stays.
        if (_channel.tracks[slot] != nullptr && LastKeyTime(_channel.tracks[slot]) > _channel.endTime)
            _channel.endTime = LastKeyTime(_channel.tracks[slot]);
    }
    return nullptr;
}

} // namespace

// Slots without a curve hold null, which delete accepts.
FlashAnimationChannel::~FlashAnimationChannel()
{
    for (FlashChannelTrack* track : tracks)
        delete track;
}

FlashAnimationData::~FlashAnimationData()
{
    Clear();
}

void FlashAnimationData::Clear()
{
    m_frameLists.DeleteAll();
    m_channels.DeleteAll();
    m_layers.DeleteAll();
}

bool FlashAnimationData::LoadFromBlob(Blob& _blob)
{
    // The order is that of the sections in the blob, since each reader starts where the one before
    // stopped.
    if (ReadLayers(_blob) && ReadChannels(_blob) && ReadFrameLists(_blob))
        return true;
    Clear();
    return false;
}

bool FlashAnimationData::ReadLayers(Blob& _blob)
{
    int32_t first = 0;
    _blob.ReadS32(first);
    int32_t version = 1;
    int32_t count = first;
    // A negative first number is the negated version, with the count after it: -2 then 5 means
    // five version-2 layers, while a plain 5 means five version-1 layers. INT32_MIN has no
    // positive counterpart, so it is mapped to INT32_MAX instead of being negated.
    if (first < 0) {
        version = first == INT32_MIN ? INT32_MAX : -first;
        _blob.ReadS32(count);
    }
    if (_blob.HasOverrun())
        return Fail("layer section cut short", 0);
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (count < 0 || !Fits(_blob, uint32_t(count), kMinLayerSize))
        return Fail("layer count does not fit the blob", uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* layer = new FlashAnimationLayerDesc();
        layer->version = version;
        _blob.ReadU32(layer->id);
        _blob.ReadU32(layer->type);
        _blob.ReadU32(layer->reference);
        _blob.ReadU32(layer->parentId);
        _blob.ReadF32(layer->position.x);
        _blob.ReadF32(layer->position.y);
        if (version == 2) {
            _blob.ReadF32(layer->pivot.x);
            _blob.ReadF32(layer->pivot.y);
            _blob.ReadF32(layer->size.x);
            _blob.ReadF32(layer->size.y);
        }
        _blob.ReadString(layer->name);
        if (version == 2) {
            _blob.ReadF32(layer->start);
            _blob.ReadF32(layer->stop);
            _blob.ReadF32(layer->end);
        }
        // The id is copied because Keep may delete the layer, and the message below still needs
        // it.
        const uint32_t id = layer->id;
        Keep(m_layers, id, layer);
        // A layer cut short may already be in the map at this point; LoadFromBlob removes it with
        // the rest when this fails.
        if (_blob.HasOverrun())
            return Fail("layer cut short", id);
    }
    return true;
}

bool FlashAnimationData::ReadChannels(Blob& _blob)
{
    uint32_t count = 0;
    _blob.ReadU32(count);
    if (_blob.HasOverrun() || !Fits(_blob, count, kMinChannelSize))
        return Fail("channel count does not fit the blob", count);
    // Declared outside the loop so that all channels draw on the same allowance.
    uint32_t budget = ChannelBaker::kSampleBudget;
    for (uint32_t i = 0; i < count; ++i) {
        // Held by a unique_ptr so that each early return below frees the channel and any tracks it
        // has.
        auto channel = std::make_unique<FlashAnimationChannel>();
        uint32_t curveCount = 0;
        _blob.ReadU32(channel->id);
        _blob.ReadF32(channel->endTime);
        _blob.ReadU32(curveCount);
        const uint32_t id = channel->id;
        if (_blob.HasOverrun())
            return Fail("channel cut short", id);
        if (curveCount > kMaxCurves)
            return Fail("channel holds more curves than slots", id);
        // Each curve takes at least its head and one point, 32 bytes, so three curves need 96
        // bytes left.
        if (!Fits(_blob, curveCount, kCurveHeadSize + kPointSize))
            return Fail("channel curves past the end", id);
        FlashCurve curves[kSlotCount];
        for (uint32_t c = 0; c < curveCount; ++c) {
            uint32_t slot = 0;
            _blob.ReadU32(slot);
            if (_blob.HasOverrun())
                return Fail("curve cut short", id);
            if (slot >= kSlotCount)
                return Fail("curve slot above 5", id);
            if (curves[slot].GetCount() != 0)
                return Fail("curve slot given twice", id);
            if (!ReadCurve(_blob, id, curves[slot]))
                return false;
        }
        if (const char* fault = Bake(curves, *channel, budget))
            return Fail(fault, id);
        // Uses the copied id, because release() may be evaluated before the other arguments and
        // leaves the pointer null.
        Keep(m_channels, id, channel.release());
    }
    return true;
}

bool FlashAnimationData::ReadFrameLists(Blob& _blob)
{
    uint32_t count = 0;
    _blob.ReadU32(count);
    if (_blob.HasOverrun() || !Fits(_blob, count, 2 * 4))
        return Fail("frame-list count does not fit the blob", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        uint32_t frameCount = 0;
        _blob.ReadU32(id);
        _blob.ReadU32(frameCount);
        if (_blob.HasOverrun())
            return Fail("frame list cut short", id);
        if (frameCount == 0)
            return Fail("frame list without frames", id);
        if (!Fits(_blob, frameCount, kFrameSize))
            return Fail("frames past the end", id);
        // Made only after the last check, so no failing return can leak it. Times and frames are
        // filled in step, one of each per index.
        auto* list = new FlashFrameList();
        list->times.SetCapacity(frameCount);
        list->frames.SetCapacity(frameCount);
        for (uint32_t f = 0; f < frameCount; ++f) {
            float time = 0.0f;
            FlashFrame frame{};
            _blob.ReadF32(time);
            _blob.ReadU32(frame.graphicId);
            _blob.ReadF32(frame.offsetX);
            _blob.ReadF32(frame.offsetY);
            list->times.Add(time);
            list->frames.Add(frame);
        }
        Keep(m_frameLists, id, list);
    }
    return true;
}

// Frame lists and channels are kept in separate maps, so one number may name one of each; the
// layer's type decides which lookup applies.
const FlashFrameList* FlashAnimationData::FindSpriteFrameAnimation(uint32_t _id) const
{
    return FindRecord(m_frameLists, _id);
}

const FlashAnimationChannel* FlashAnimationData::FindLayerAnimation(uint32_t _id) const
{
    return FindRecord(m_channels, _id);
}

FlashPlayer* FlashAnimationData::CreatePlayer()
{
    return new FlashPlayer(this);
}

} // namespace Kelvane::Engine
