/*
 * Turns attachments into world positions for drawing. A region's corners are first worked out
 * relative to its bone and stored, and the bone's transform is then applied to them on each
 * request; vertex attachments go straight through the bone's transform.
 */
#include "platform/skeletal/Attachment.h"

#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/Skeleton.h"

#include <cmath>
#include <numbers>

// Has to run again after a change to the position, size, scale, rotation or region, because the
// world step reads only the stored corners.
void spRegionAttachment_updateOffset(spRegionAttachment* _attachment)
{
    const float radians = _attachment->rotation * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float halfWidth = _attachment->width * _attachment->scaleX * 0.5f;
    const float halfHeight = _attachment->height * _attachment->scaleY * 0.5f;
    const float corners[8] = {-halfWidth, -halfHeight, -halfWidth, halfHeight,
                              halfWidth,  halfHeight,  halfWidth,  -halfHeight};
    for (int i = 0; i < 8; i += 2)
    {
        // Turns the corner, then moves it. With width 4, height 2, scale 1 and a rotation of 90
        // degrees, (-2, -1) becomes (1, -2) plus x, y.
        _attachment->offset[i] = _attachment->x + corners[i] * cosine - corners[i + 1] * sine;
        _attachment->offset[i + 1] = _attachment->y + corners[i] * sine + corners[i + 1] * cosine;
    }
    const spAtlasRegion* region = _attachment->region;
    // The first corner has the lowest y but takes v2, because v grows downwards.
    if (region != nullptr)
        _attachment->uvs = {region->u, region->v2, region->u, region->v, region->u2, region->v, region->u2, region->v2};
}

namespace {

void PlacePoint(const spBone& _bone, float _x, float _y, float* _out)
{
    _out[0] = _bone.a * _x + _bone.b * _y + _bone.worldX;
    _out[1] = _bone.c * _x + _bone.d * _y + _bone.worldY;
}

} // namespace

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* _attachment, const spBone* _bone,
                                             float* _worldVertices, int _offset, int _stride)
{
    // Offset 0 and stride 5 write the pairs at 0, 5, 10 and 15; the floats between stay untouched.
    for (int i = 0; i < 4; ++i)
        PlacePoint(*_bone, _attachment->offset[2 * i], _attachment->offset[2 * i + 1],
                   _worldVertices + _offset + i * _stride);
}

void spVertexAttachment_computeWorldVertices(const spVertexAttachment* _attachment, const spSlot* _slot, int _start,
                                             int _count, float* _worldVertices, int _offset, int _stride)
{
    const int length = static_cast<int>(_attachment->vertices.size());
    // _start and _count are in floats, two per point, so both must be even. A range that does not
    // fit writes nothing, and subtracting from length avoids the overflow that _start + _count
    // could cause.
    if (_start < 0 || _count < 0 || _start % 2 != 0 || _count % 2 != 0 || _count > length - _start)
        return;
    for (int i = 0; i < _count / 2; ++i)
        PlacePoint(*_slot->bone, _attachment->vertices[_start + 2 * i], _attachment->vertices[_start + 2 * i + 1],
                   _worldVertices + _offset + i * _stride);
}
