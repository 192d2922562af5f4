/*
 * Runs a particle effect from emission to draw call. An update first thins, expires and moves the
 * live particles, then lets the spawn technique turn elapsed time and distance into owed
 * particles; fractions of a particle, and those that find no room, are carried over in an
 * accumulator. Live particles fill the front of a fixed array, so removal swaps in the last one.
 * Drawing turns them into quads in a position buffer shared by all sets, whose cursor has to be
 * reset each frame or later sets find no room.
 */
#include "engine/Particles/ParticleEffectSet.h"

#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "engine/Core/Matrix.h"
#include "engine/Core/Random.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Kelvane::Engine {

Vec2 ParticleEffectSet::s_positions[kMaxFrameVertices];
// Index of the first free vertex. It grows by four for each quad built and goes back only through
// ResetFramePositions.
uint32_t ParticleEffectSet::s_positionCursor = 0;

namespace {

// Texture corners are kept in units of 1/4096, so a stored 2048 becomes 0.5.
constexpr float kUVUnit = 1.0f / 4096.0f;
// Trails and beams owe at most this share of the maximum at once.
constexpr float kPathSpawnFraction = 0.6f;

// 0.00 to 1.00 in steps of 0.01.
float Draw01()
{
    return float(CosmeticRandomRange(0, 101)) / 100.0f;
}

// -1.00 to 1.00 in steps of 0.01.
float DrawSigned()
{
    return float(CosmeticRandomRange(0, 201) - 100) / 100.0f;
}

float Lerp(float _a, float _b, float _r)
{
    return _a + _r * (_b - _a);
}

// Drops the fraction toward zero, so anchors and bases lie on whole units; the offsets Spawn adds
// later may be fractional.
ParticleEffectSet::Point16 ToPoint16(const Vec2& _v)
{
    return {int16_t(Math::TruncateToInt(_v.x)), int16_t(Math::TruncateToInt(_v.y))};
}

Vec2 ToVec2(ParticleEffectSet::Point16 _p)
{
    return Vec2(float(_p.x), float(_p.y));
}

// A signed draw spread over [min, max] on either side of 0.
float Spread(float _s, float _min, float _max)
{
    // With a range of 10 to 30, a draw of 0.5 gives 0.5 * 20 + 10 = 20 and -0.5 gives -20. The gap
    // between -10 and 10 stays empty, and a draw of 0 lands on +10.
    return _s * (_max - _min) + (_s >= 0.0f ? _min : -_min);
}

// The result is as long as _d, so a unit direction gives offsets in plain distance units.
Vec2 Perpendicular(const Vec2& _d)
{
    return _d.y == 0.0f ? Vec2(0.0f, -_d.x) : Vec2(-_d.y, _d.x);
}

// Trails and beams place each particle beside the path point _c the same way; the
// returned draw chose its distance along the path, which beams reuse.
float PlaceBesidePath(const ParticleEffectDesc& _desc, const Vec2& _c, const Vec2& _d, const Vec2& _q,
                      ParticleEffectSet::Point16& _anchor, ParticleEffectSet::Point16& _base)
{
    // The order of the two draws matters: swapping them would change the particles that a given
    // seed produces.
    const Vec2 perp = _q * Spread(DrawSigned(), _desc.minDistanceFromSourcePerp, _desc.maxDistanceFromSourcePerp);
    const float s2 = DrawSigned();
    // The anchor is shifted along the path and takes only attractorOffsetFraction of the sideways
    // offset, while the base takes all of it. With a fraction of 0, a particle starts beside the
    // path and is pulled back onto its line.
    const Vec2 paral = _d * Spread(s2, _desc.minDistanceFromSourceParal, _desc.maxDistanceFromSourceParal)
        + perp * _desc.attractorOffsetFraction;
    _anchor = ToPoint16(_c + paral);
    _base = ToPoint16(_c + perp);
    return s2;
}

} // namespace

// Sizes all storage for the maximum count up front, so spawning and drawing index the arrays
// without growing them. A negative maximum becomes 0 before the unsigned casts, which would
// otherwise turn it into a huge size.
ParticleEffectSet::ParticleEffectSet(const std::string& _name, Point16 _position, const ParticleEffectDesc& _desc,
                                     uint32_t _regionId, bool _additive, const Vec2& _direction, float _scale)
    : m_sourcePosition(_position)
    , m_emitterPosition(_position)
    , m_desc(_desc)
    , m_max(std::max<int16_t>(_desc.maxNumParticles, 0))
    , m_direction(_direction.GetNormalised())
{
    // The name has to be set before SetTexture, which puts it in its error message.
    SetName(String(_name.c_str()));
    const uint32_t vertices = 4u * uint32_t(m_max);
    m_colours.SetCapacity(vertices);
    m_indices.SetCapacity(vertices);
    m_uvs.SetCapacity(vertices);
    m_colours.GrowZeroed(vertices);
    m_indices.GrowZeroed(vertices);
    m_uvs.GrowZeroed(vertices);
    m_particles.SetCapacity(uint32_t(m_max));
    m_particles.GrowZeroed(uint32_t(m_max));
    // The argument overrides the definition's own flag, and must do so before SetTexture picks the
    // material by it.
    m_desc.additive = _additive;
    SetTexture(_regionId, _scale);
}

ParticleEffectSet::~ParticleEffectSet() = default;

// Looks up the region and works out the quad, the texture corners and the material that
// BuildVertices and Draw use. It can be called again to change the texture of a live set.
void ParticleEffectSet::SetTexture(uint32_t _regionId, float _scale)
{
    Object* asset = Application::s_current != nullptr ? Application::s_current->GetAssetManager().GetAsset(_regionId)
                                                       : nullptr;
    // An asset of another type counts as missing; the type test is what makes the cast valid.
    m_region = IsInstanceOf<TextureRegion>(asset) ? static_cast<TextureRegion*>(asset) : nullptr;
    Texture* texture = m_region != nullptr ? m_region->GetTexture() : nullptr;
    if (texture == nullptr) {
        char line[128];
        std::snprintf(line, sizeof(line), "particle effect %s: texture region 0x%X is not loaded", GetName().GetData(),
                      _regionId);
        LogError(line);
        m_region = nullptr;
        // Draw tests the material, so clearing it is what stops a set from drawing with the
        // texture it had before.
        m_material = nullptr;
        return;
    }
    const TextureRegion& r = *m_region;
    m_regionRect[0] = int16_t(r.m_x);
    m_regionRect[1] = int16_t(r.m_y);
    m_regionRect[2] = int16_t(r.m_x + r.m_width);
    m_regionRect[3] = int16_t(r.m_y + r.m_height);
    // The quad is centred on the particle and _scale divides: a region 64 wide at scale 2 reaches
    // from -16 to 16.
    float left = -float(r.m_width / 2) / _scale;
    float top = -float(r.m_height / 2) / _scale;
    float right = left + float(r.m_width) / _scale;
    float bottom = top + float(r.m_height) / _scale;
    const float ow = r.m_sourceWidth;
    const float oh = r.m_sourceHeight;
    if (ow != r.m_width || oh != r.m_height) {
        const float w = right - left;
        const float h = bottom - top;
        left += r.m_offsetX / ow * w;
        top += r.m_offsetY / oh * h;
        right -= (ow - (r.m_offsetX + r.m_width)) / ow * w;
        bottom -= (oh - (r.m_offsetY + r.m_height)) / oh * h;
    }
    m_quad[0] = left;
    m_quad[1] = top;
    m_quad[2] = right;
    m_quad[3] = bottom;
    // BuildVertices pairs these corners with m_uvCorners by index, so both arrays must keep the
    // same order.
    m_quadCorners[0] = Vec2(left, top);
    m_quadCorners[1] = Vec2(right, top);
    m_quadCorners[2] = Vec2(left, bottom);
    m_quadCorners[3] = Vec2(right, bottom);
    // Region edges are shifted up to the 1/4096 units that kUVUnit scales down again; with a shift
    // of 2, an edge at 512 becomes 2048.
    const float uLeft = float(uint16_t(uint16_t(m_regionRect[0]) << texture->GetUVShiftX()));
    const float uRight = float(uint16_t(uint16_t(m_regionRect[2]) << texture->GetUVShiftX()));
    const float vTop = float(uint16_t(uint16_t(m_regionRect[1]) << texture->GetUVShiftY()));
    const float vBottom = float(uint16_t(uint16_t(m_regionRect[3]) << texture->GetUVShiftY()));
    r.CornerUVs(uLeft, vTop, uRight, vBottom, m_uvCorners);
    // The blend choice is fixed here, so a later change of m_desc.additive takes effect only when
    // SetTexture runs again.
    m_material = texture->GetMaterial(m_desc.additive ? 3 : 1);
}

// Fills the slot after the last live particle, or returns false when the set is full, which
// SpawnSome uses to owe the rest again. Every field is written, because the slot may still hold a
// removed particle.
bool ParticleEffectSet::Spawn(Point16 _anchor, Point16 _offsetBase, const Vec2& _direction)
{
    if (m_count >= m_max)
        return false;
    const ParticleEffectDesc& d = m_desc;
    Particle& p = m_particles[uint32_t(m_count)];
    // Lives run from half the lifetime to all of it: a lifetime of 100 gives 50 to 100.
    p.life = d.lifetime * (Draw01() + 1.0f) * 0.5f;
    const float parallel = Lerp(d.minDistanceFromSourceParal, d.maxDistanceFromSourceParal, Draw01());
    const float perpendicular = Lerp(d.minDistanceFromSourcePerp, d.maxDistanceFromSourcePerp, Draw01());
    // These offsets go straight onto x and y; _direction turns only the velocity.
    p.position = ToVec2(_offsetBase) + Vec2(parallel, perpendicular);
    p.anchor = ToVec2(_anchor);
    const float angle = Lerp(d.spawnSpeedAngleMin, d.spawnSpeedAngleMax, Draw01()) * Math::kDegreesToRadians;
    const Vec2 turned = Mtx44::MakeRotationZ(angle).TransformPoint(_direction);
    // The speed multiplies the direction's length, so callers pass a unit vector to get it in
    // units per ms.
    p.velocity = turned * Lerp(d.spawnSpeedMin, d.spawnSpeedMax, Draw01());
    p.size = Lerp(d.spawnSizeMin, d.spawnSizeMax, Draw01());
    p.colour = Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    if (m_palette.GetCount() != 0) {
        const Colour& c = m_palette[uint32_t(CosmeticRandomRange(0, int32_t(m_palette.GetCount())))];
        p.colour.r = c.r;
        p.colour.g = c.g;
        p.colour.b = c.b;
    }
    // The draw of 0 to 255 is clamped, not rescaled. With limits of 100 and 200, a draw of 30
    // gives 100 and one of 250 gives 200, so the two limits come up more often than the values
    // between.
    p.colour.a =
        uint8_t(std::min(std::max(CosmeticRandomRange(0, 256), int32_t(d.alphaSpawnMin)), int32_t(d.alphaSpawnMax)));
    p.rotation = float(CosmeticRandomRange(0, 360));
    p.rotationSpeed = Lerp(d.rotationSpeedMin, d.rotationSpeedMax, Draw01());
    ++m_count;
    return true;
}

// _index must be below m_count. The order of particles is not kept, and a loop that wants to
// handle the one swapped in has to visit the same index again.
int16_t ParticleEffectSet::RemoveAt(int16_t _index)
{
    if (_index != m_count - 1)
        m_particles[uint32_t(_index)] = m_particles[uint32_t(m_count - 1)];
    return --m_count;
}

// Advances one particle that outlives this step; Update removes the others beforehand, so life
// stays above 0 here.
void ParticleEffectSet::MoveParticle(Particle& _p, int32_t _dt)
{
    const ParticleEffectDesc& d = m_desc;
    const float dt = float(_dt);
    // fmod keeps a runaway speed from looping for ever.
    _p.rotation = std::fmod(_p.rotation + dt * _p.rotationSpeed, 360.0f);
    // fmod keeps the sign, so a backward turn to -30 is stored as 330.
    if (_p.rotation < 0.0f)
        _p.rotation += 360.0f;
    _p.life -= dt * d.lifetimeConsumptionRate;
    if (d.alphaAsLifetimeFraction != 0.0f && d.lifetime > 0.0f) {
        float f = _p.life / d.lifetime;
        // The start test uses the share of life left, before any flip. With a lifetime of 1000 and
        // 250 left, a fraction of 1 gives int(0.25 * 255) = 63, fading out; -1 flips the share to
        // 0.75 and gives 191, fading in.
        if (f <= d.alphaStartFraction) {
            if (d.alphaAsLifetimeFraction < 0.0f)
                f = 1.0f - f;
            const float v = std::clamp(d.alphaAsLifetimeFraction * f, -1.0f, 1.0f);
            int32_t a = std::min(std::abs(int32_t(v * 255.0f)), 255);
            a = std::min(std::max(a, int32_t(d.alphaMin)), int32_t(d.alphaMax));
            // m_drawAlpha is the value the last Draw recorded, and 0 before the first one.
            _p.colour.a = uint8_t(int32_t(m_drawAlpha * float(a)));
        }
    }
    // A particle that is already at or below sizeMin keeps its size.
    if (_p.size > d.sizeMin)
        _p.size = std::max(_p.size - dt * d.sizeDecreasingRate, d.sizeMin);
    const Vec2 toAnchor = _p.anchor - _p.position;
    const float distance = toAnchor.Length();
    // The pull is capped at the distance left so it does not overshoot: 10 units away with a pull
    // of 16, the particle lands on its anchor. The test against 0 guards the division even when
    // movementDistanceMin is negative.
    if (distance > d.movementDistanceMin && distance > 0.0f)
        _p.position += toAnchor * (std::min(distance, dt * d.movementTowardAttractorRate) / distance);
    // Damping is applied once per update whatever its length, unlike the terms scaled by dt. A
    // factor of 1 keeps the speed; the default of 0 drops it before gravity is added.
    _p.velocity *= d.speedDamping;
    _p.velocity += d.gravity * dt;
    _p.position += (d.movementAdditional + _p.velocity) * dt;
}

void ParticleEffectSet::Update(int32_t _dt, Point16 _emitter)
{
    if (!m_emitting && m_count == 0)
        return;
    // With 50 of 80 particles alive, a trigger of 0.5 and a cleanup of 0.2, 50 exceeds 40 and 10
    // particles go. At the default trigger of 1 nothing is thinned, since the count cannot pass
    // the maximum.
    int32_t cleanup = float(m_count) > float(m_max) * m_desc.forceRemoveTriggerFraction
        ? int32_t(float(m_count) * m_desc.forceRemoveCleanupFraction)
        : 0;
    const float consumption = float(_dt) * m_desc.lifetimeConsumptionRate;
    for (int16_t i = 0; i < m_count;) {
        if (cleanup >= 1) {
            if (RemoveAt(i) == 0)
                break;
            --cleanup;
            ++i;
            continue;
        }
        Particle& p = m_particles[uint32_t(i)];
        // Life that would run out during this update ends now, before any movement. The index
        // stays put because the slot now holds the former last particle, which still needs its
        // turn.
        if (p.life <= consumption) {
            if (RemoveAt(i) == 0)
                break;
            continue;
        }
        MoveParticle(p, _dt);
        ++i;
    }
    // A negative time means no limit. Reaching 0 or less stops emission before the Emit below, so
    // the update in which time runs out spawns nothing.
    if (m_emitTimeLeft >= 0) {
        m_emitTimeLeft -= _dt;
        if (m_emitTimeLeft <= 0) {
            m_emitting = false;
            m_emitTimeLeft = -1;
        }
    }
    // Emission comes last, so new particles stay where they were placed until the next update.
    Emit(_dt, _emitter);
}

// Adding 0.8 to an empty account returns 0; another 0.8 makes 1.6, returns 1 and leaves 0.6. The
// cap limits carried debt as well as the new amount, so a full set cannot save up an endless
// burst.
int32_t ParticleEffectSet::TakeOwed(float _amount, float _cap)
{
    m_countAccumulator = std::min(m_countAccumulator + _amount, _cap);
    const int32_t n = Math::TruncateToInt(m_countAccumulator);
    m_countAccumulator -= float(n);
    return n;
}

template <typename Place>
void ParticleEffectSet::SpawnSome(int32_t _count, const Vec2& _direction, Place _place)
{
    for (int32_t k = 0; k < _count; ++k) {
        Point16 anchor;
        Point16 base;
        _place(anchor, base);
        if (!Spawn(anchor, base, _direction)) {
            // The refused particle and those after it go back on the account: if the third of five
            // finds no room, k is 2 and 3 are owed again.
            m_countAccumulator += float(_count - k);
            return;
        }
    }
}

bool ParticleEffectSet::TakeStep(int32_t _dt)
{
    // A rate of 5 over 16 ms adds 0.8, so the first call fails and the second reaches 1.6,
    // succeeds and keeps 0.6. One call takes at most one step, however many have built up.
    m_stepAccumulator += float(_dt) * m_desc.spawnRate * 0.01f;
    if (m_stepAccumulator < 1.0f)
        return false;
    m_stepAccumulator -= 1.0f;
    return true;
}

// Does nothing for a stopped or zero-sized set; a technique outside 0 to 5 spawns nothing.
void ParticleEffectSet::Emit(int32_t _dt, Point16 _emitter)
{
    if (!m_emitting || m_max <= 0)
        return;
    switch (m_desc.spawnTechnique) {
    case 0:
        EmitAtSource(_dt);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        EmitAlongPath(_dt, _emitter);
        break;
    case 5:
        EmitBeam(_dt, _emitter);
        break;
    default:
        break;
    }
}

void ParticleEffectSet::EmitAtSource(int32_t _dt)
{
    const int32_t n = TakeOwed(float(_dt) * m_desc.spawnRate, float(m_max) * m_desc.maxSingleSpawnFraction);
    SpawnSome(n, m_direction, [this](Point16& _anchor, Point16& _base) { _anchor = _base = m_sourcePosition; });
}

// Covers the way from the last emission point to the emitter. Technique 2 spaces particles evenly
// along it, 3 scatters them, and 1 and 4 place them all around the emitter.
void ParticleEffectSet::EmitAlongPath(int32_t _dt, Point16 _emitter)
{
    const int32_t technique = m_desc.spawnTechnique;
    if (technique == 1 && !TakeStep(_dt))
        return;
    const Vec2 p = ToVec2(_emitter);
    Vec2 d = p - ToVec2(m_sourcePosition);
    const float dist = d.Length();
    if (dist <= m_desc.minDistanceBeforeSpawning || dist == 0.0f) {
        // The step was taken but not used, so it is given back and the next long enough move can
        // emit at once.
        if (technique == 1)
            m_stepAccumulator += 1.0f;
        return;
    }
    // The source moves up only when the distance test passes, so several short moves add up until
    // they exceed the minimum.
    m_sourcePosition = _emitter;
    d /= dist;
    const Vec2 q = Perpendicular(d);
    const int32_t n = TakeOwed(float(_dt) * dist * m_desc.spawnPerUnitDistance, float(m_max) * kPathSpawnFraction);
    // Dividing by n - 1 puts the first particle at the emitter and the last at the old source: 5
    // over 100 units stand 25 apart. A single particle would divide by zero, hence the other case.
    const float step = n > 1 ? dist / float(n - 1) : dist;
    Vec2 c = p;
    SpawnSome(n, d, [&](Point16& _anchor, Point16& _base) {
        const float s2 = PlaceBesidePath(m_desc, c, d, q, _anchor, _base);
        // c is moved after placing, so it sets the point for the next particle and the first one
        // is at the emitter.
        if (technique == 2)
            c -= d * step;
        else if (technique == 3)
            c = p - d * (dist * std::fabs(s2));
    });
}

// Scatters particles between the source and the emitter. The source stays where it is, so the beam
// keeps its full length from one step to the next.
void ParticleEffectSet::EmitBeam(int32_t _dt, Point16 _emitter)
{
    if (!TakeStep(_dt))
        return;
    const Point16 span{int16_t(_emitter.x - m_sourcePosition.x), int16_t(_emitter.y - m_sourcePosition.y)};
    Vec2 d = ToVec2(span);
    const float dist = d.Length();
    if (dist == 0.0f)
        return;
    d /= dist;
    const Vec2 q = Perpendicular(d);
    const Vec2 p = ToVec2(_emitter);
    const int32_t n = TakeOwed(float(_dt) * dist * m_desc.spawnPerUnitDistance, float(m_max) * kPathSpawnFraction);
    Vec2 c = p;
    SpawnSome(n, d, [&](Point16& _anchor, Point16& _base) {
        const float s2 = PlaceBesidePath(m_desc, c, d, q, _anchor, _base);
        c = p - d * (dist * std::fabs(s2));
    });
}

// Claims the next free stretch of the shared buffer and writes four corners per particle. Each
// call claims space anew, and the positions hold only until the buffer starts over and is
// refilled.
void ParticleEffectSet::BuildVertices()
{
    m_drawCount = 0;
    if (m_count == 0)
        return;
    m_positions = &s_positions[s_positionCursor];
    // Two sets of 200 quads use 1600 of the 2048 vertices, which leaves a third room for 448 / 4 =
    // 112. Particles past that are not drawn but live on.
    const uint32_t room = (kMaxFrameVertices - s_positionCursor) / 4;
    m_drawCount = int32_t(std::min<uint32_t>(uint32_t(m_count), room));
    const Mtx44& world = GetWorldTransform();
    const uint16_t* quadIndices = DrawCall::GetQuadIndices();
    for (int32_t i = 0; i < m_drawCount; ++i) {
        const Particle& p = m_particles[uint32_t(i)];
        // A corner is scaled, then turned, then moved to the particle and last into the world;
        // turning after the move would swing the quad around the node's origin.
        const Mtx44 m = world * Mtx44::MakeTranslation(Vec3(p.position.x, p.position.y, 0.0f))
            * Mtx44::MakeRotationZ(p.rotation * Math::kDegreesToRadians) * Mtx44::MakeScale(Vec3(p.size, p.size, 1.0f));
        for (uint32_t j = 0; j < 4; ++j) {
            const uint32_t v = 4u * uint32_t(i) + j;
            m_uvs[v] = m_uvCorners[j] * kUVUnit;
            m_positions[v] = m.TransformPoint(m_quadCorners[j]);
            m_colours[v] = p.colour;
            m_indices[v] = quadIndices[v];
        }
    }
    s_positionCursor += 4u * uint32_t(m_drawCount);
}

void ParticleEffectSet::Draw()
{
    // Recorded even when nothing is drawn, because MoveParticle fades with it in later updates.
    m_drawAlpha = s_drawAlpha;
    BuildVertices();
    if (m_drawCount < 1 || m_material == nullptr)
        return;
    const uint32_t vertices = 4u * uint32_t(m_drawCount);
    DrawCall* call = DrawCall::Add();
    call->Init(m_material, DrawCall::kPrimitiveQuads, GetWorldTransform()[11]);
    call->colours = m_colours.GetItems();
    call->uvs = m_uvs.GetItems();
    Vec2* positions = call->AllocPositions(vertices);
    // The call is already in the list, so it has to be taken out again when it gets no room for
    // positions.
    if (positions == nullptr) {
        DrawCall::RemoveLast();
        return;
    }
    std::memcpy(positions, m_positions, vertices * sizeof(Vec2));
    call->SetIndices(m_indices.GetItems(), vertices);
}

bool ParticleEffectSet::Update()
{
    Update(int32_t(GetFrameDelta()), m_emitterPosition);
    // Tested after the particles have been updated, so the set asks for removal in the same update
    // that ends its last one. A limit still running holds it back.
    if (m_removeWhenFinished && !m_emitting && m_count == 0 && m_emitTimeLeft < 0)
        SetRemoveAfterUpdate(true);
    return true;
}

} // namespace Kelvane::Engine
