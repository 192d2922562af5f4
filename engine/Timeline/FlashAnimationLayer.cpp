/*
 * Plays one layer by turning elapsed time into channel values, visibility and a matrix. The
 * constructor picks the animations by layer type, then InitTransforms samples time zero and
 * derives the correction that ties the animated motion to the rest position. From then on SetTime
 * and Advance feed time to ApplyChannels, which writes the values ComposeMatrix combines with that
 * correction. Frame sequences take a shorter path that only changes the graphic and its offset,
 * and fixed graphics merely count time.
 */
#include "engine/Timeline/FlashAnimationLayer.h"

#include "engine/Animation/KeyframeValueAnimation.h"
#include "engine/Core/Math.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/Timeline/SpriteFrameAnimation.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Engine {

namespace {


Mtx44 Translation(float _x, float _y)
{
    return Mtx44::MakeTranslation(Vec3(_x, _y, 0.0f));
}

Mtx44 Translation(const Vec2& _v)
{
    return Translation(_v.x, _v.y);
}

} // namespace

FlashAnimationLayer::FlashAnimationLayer(const FlashPlayer& _player, const FlashAnimationData& _data,
                                         const FlashAnimationLayerDesc& _record)
    : parent(_player.FindLayer(_record.parentId))
    , id(_record.id)
    , type(_record.type)
    , restPosition(_record.position)
    , pivot(_record.pivot)
    , size(_record.size)
    , name(_record.name)
{
    // If the channel is not found, the version stays 1 and no slot is animated, so the layer rests
    // at its recorded position.
    if (type == kLayerAnimated) {
        if (const FlashAnimationChannel* channel = _data.FindLayerAnimation(_record.reference)) {
            version = _record.version;
            start = _record.start;
            stop = _record.stop;
            end = _record.end;
            // Channel time begins at the layer's start, so a channel of 2.0 seconds with a start
            // of 0.5 lasts until 2.5.
            duration = channel->endTime + (start > 0.0f ? start : 0.0f);
            for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
                if (const FlashChannelTrack* track = channel->tracks[slot])
                    animations[slot] = new KeyframeValueAnimationF32(&track->times, &track->values, false);
            }
        }
    } else if (type == kLayerGraphic) {
        graphicId = _record.reference;
    } else if (type == kLayerFrameSequence) {
        if (const FlashFrameList* list = _data.FindSpriteFrameAnimation(_record.reference)) {
            frameAnimation = new SpriteFrameAnimation(*list);
            duration = frameAnimation->GetDuration();
        }
    }
    InitTransforms();
}

// The layer owns its animations but not its parent or the tracks they were made from.
FlashAnimationLayer::~FlashAnimationLayer()
{
    for (KeyframeValueAnimationF32* animation : animations)
        delete animation;
    delete frameAnimation;
}

float FlashAnimationLayer::ValueOf(uint32_t _slot, float _default) const
{
    return animations[_slot] != nullptr ? animations[_slot]->GetValue() : _default;
}

void FlashAnimationLayer::InitTransforms()
{
    // Layers without channels keep this matrix for good. The pass is counted here because SetTime,
    // which counts it for animated layers, is not called.
    if (type != kLayerAnimated) {
        pivotMatrix = Translation(restPosition);
        ++passCount;
        matrix = pivotMatrix;
        position = restPosition;
        return;
    }
    // Brings the channels to time zero so that ValueOf returns their first values. The correction
    // below is built from those values and takes effect at the next ComposeMatrix.
    SetTime(0.0f);
    const float a = ValueOf(kSlotPositionX, 0.0f);
    const float b = ValueOf(kSlotPositionY, 0.0f);
    const float c = ValueOf(kSlotScaleX, 1.0f);
    const float d = ValueOf(kSlotScaleY, 1.0f);
    const float g = ValueOf(kSlotRotation, 0.0f) * Math::kDegreesToRadians;
    const float cosG = std::cos(g);
    const float sinG = std::sin(g);
    if (version == 2) {
        pivotMatrix = Translation(pivot);
        // Cancels the first pose so that the layer's origin starts at rest position plus pivot.
        // With rest x 100, pivot x 10, a scale of 2 and no rotation or offset, tx is 100 + 10 - 20
        // = 90; the scaled pivot adds 20, giving 110.
        const float tx = restPosition.x + pivot.x - a - c * cosG * pivot.x + d * sinG * pivot.y;
        const float ty = restPosition.y + pivot.y - b - c * sinG * pivot.x - d * cosG * pivot.y;
        correction = Translation(tx, ty);
    } else {
        // Elements 3 and 7 are the x and y translation. Without rotation p is the identity, so at
        // scale 1 a first x of 30 and a rest x of 100 give a correction of 70, and the layer
        // starts at 100.
        const Mtx44 p = Translation(restPosition) * Translation(-a, -b) * Mtx44::MakeRotationZ(-g) * Translation(a, b)
            * Translation(-restPosition);
        correction = Mtx44::MakeScale(Vec3(c, d, 1.0f)) * Translation(-a, -b) * Translation(-p[3], -p[7])
            * Translation(restPosition);
    }
}

void FlashAnimationLayer::SetTime(float _time)
{
    ++passCount;
    for (KeyframeValueAnimationF32* animation : animations) {
        if (animation != nullptr)
            animation->Play(kPlayOnce);
    }
    if (frameAnimation != nullptr)
        frameAnimation->Play(kPlayOnce);
    // Must be cleared before Advance, which adds to it; the whole of _time is then played as a
    // single step from zero.
    time = 0.0f;
    Advance(_time);
}

void FlashAnimationLayer::Advance(float _dt)
{
    time += _dt;
    if (type == kLayerFrameSequence && frameAnimation != nullptr) {
        AdvanceFrames(_dt);
        return;
    }
    if (type != kLayerAnimated)
        return;
    // Channels run even while the layer is hidden, which keeps them in step; the matrix and
    // position then hold their last composed values.
    ApplyChannels(_dt);
    if (visible)
        ComposeMatrix();
}

void FlashAnimationLayer::AdvanceFrames(float _dt)
{
    frameAnimation->Update(_dt);
    const SpriteFrame& frame = frameAnimation->GetCurrent();
    graphicId = frame.graphicId;
    graphicOffset = Vec2(frame.offsetX, frame.offsetY);
}

// Expects time to include _dt already, as Advance arranges, since the overlap with start and stop
// is worked out backwards from it.
void FlashAnimationLayer::ApplyChannels(float _dt)
{
    bool hidden = false;
    float d = _dt;
    if (start > 0.0f && time < start) {
        hidden = true;
        d = time < stop ? 0.0f : std::max(0.0f, _dt - (time - stop));
    } else if (stop != end && time > stop) {
        hidden = true;
        // Passes on only the part of the step before stop: with stop at 3.0, a step of 0.5 that
        // ends at 3.25 gives 0.25, and the next gives 0.
        d = std::max(0.0f, _dt - (time - stop));
    } else {
        // Layers without an alpha track show fully; a track replaces this value in the loop below.
        alpha = 1.0f;
        // On the step that crosses start, the channels receive only the time after it: with start
        // at 1.0, a step of 0.5 ending at 1.25 gives 0.25.
        if (start > 0.0f && time - _dt <= start)
            d = time - start;
    }
    if (hidden)
        alpha = 0.0f;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        KeyframeValueAnimationF32* animation = animations[slot];
        if (animation == nullptr)
            continue;
        animation->Update(d);
        const float value = animation->GetValue();
        switch (slot) {
        case kSlotPositionX: x = value; break;
        case kSlotPositionY: y = value; break;
        case kSlotScaleX: scale.x = value; break;
        case kSlotScaleY: scale.y = value; break;
        case kSlotRotation: rotation = value * Math::kDegreesToRadians; break;
        default:
            // Keeps an alpha track from bringing back a layer that its times have hidden.
            if (!hidden)
                alpha = value;
            break;
        }
    }
    visible = alpha != 0.0f;
}

void FlashAnimationLayer::ComposeMatrix()
{
    const float cosR = std::cos(rotation);
    const float sinR = std::sin(rotation);
    if (version == 2) {
        // Scale, then rotation, then translation, written out as one matrix in row order, with x
        // and y at elements 3 and 7.
        const Mtx44 local(cosR * scale.x, -sinR * scale.y, 0, x, sinR * scale.x, cosR * scale.y, 0, y, 0, 0, 1, 0, 0,
                          0, 0, 1);
        matrix = correction * local * pivotMatrix;
    } else {
        matrix = Translation(x, y) * Mtx44::MakeRotationZ(rotation) * Mtx44::MakeScale(Vec3(scale.x, scale.y, 1.0f))
            * correction;
    }
    position = Vec2(matrix[3], matrix[7]);
}

} // namespace Kelvane::Engine
