/*
 * Moves a ring of images outward from a common centre, then swaps each image for a burst of
 * sprinkles. The constructor builds the images and trails under one node, so positions are
 * relative to the firework's centre and scale with it. Update waits out the delay, widens the
 * shared radius while the flight lasts, and afterwards creates the sprinkles and waits for them to
 * die out. The owner can delete the effect once it is no longer active.
 */
#include "source/game/effects/FireworkEffect.h"

#include "engine/Core/Math.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/effects/ParticleEffectLibrary.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

using Engine::ParticleEffectSet;
using Engine::Vec2;

namespace {

// Sprinkles drift outward in proportion to the ring's size.
constexpr float kSprinkleDrift = 0.0015f;
constexpr int32_t kSprinkleEmitMs = 100;

// Trails are given a time of -1 and are stopped by clearing the flag; sprinkles get a real time.
void Emit(ParticleEffectSet& _set, int32_t _timeMs)
{
    _set.m_emitting = true;
    _set.m_emitTimeLeft = _timeMs;
}

} // namespace

FireworkEffect::FireworkEffect(Engine::Node* _parent, const Vec2& _position, uint32_t _textureId, int32_t _sparkCount,
                               int32_t _durationMs, int32_t _delayMs, float _speed, float _scale)
    : m_node(new Engine::Node())
    , m_textureId(_textureId)
    , m_endTime(_delayMs + _durationMs)
    , m_delay(_delayMs)
    , m_speed(_speed)
{
    _parent->AddChild(m_node.Get());
    m_node->SetPosition(_position);
    m_node->SetScale(_scale);
    // A negative count becomes zero before the cast to size_t, which would otherwise turn it into
    // a huge size. With no sparks the firework simply runs out its time.
    const int32_t count = _sparkCount > 0 ? _sparkCount : 0;
    m_sparks.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        Spark& spark = m_sparks[size_t(i)];
        // The sparks share the circle evenly: with 8 of them the step is 45 degrees, so spark 0 is
        // at -90, spark 2 at 0 and spark 4 at 90.
        spark.angle = (-90.0f + float(i) * 360.0f / float(count)) * Engine::Math::kDegreesToRadians;
        spark.trail = CreateTrailSet();
        Emit(*spark.trail, -1);
        m_node->AddChild(spark.trail.Get());
        spark.image = Engine::TextureDrawer::Create(_textureId, 4.0f, 0, -1, false);
        m_node->AddChild(spark.image.Get());
        spark.image->SetPosition(Vec2(m_radius * std::cos(spark.angle), m_radius * std::sin(spark.angle)));
        // A delayed firework shows and emits nothing until Update gets past the delay and switches
        // both back on.
        if (m_delay != 0) {
            spark.image->SetVisible(false);
            spark.trail->m_emitting = false;
        }
    }
}

FireworkEffect::~FireworkEffect()
{
    m_node->RemoveFromParent();
}

ParticleEffectSet* FireworkEffect::CreateTrailSet() const
{
    return ParticleEffectLibrary::GetInstance()->CreateSet("FireworkTrail", Vec2(0.0f, 0.0f),
                                                           ParticleEffectLibrary::eFireworkTrail, m_textureId, true,
                                                           1.0f);
}

ParticleEffectSet* FireworkEffect::CreateSprinkleSet(const Vec2& _position) const
{
    ParticleEffectSet* set = ParticleEffectLibrary::GetInstance()->CreateSet(
        "FireworkSprinkle", _position, ParticleEffectLibrary::eFireworkSprinkle, m_textureId, true, 1.0f);
    // The position is measured from the centre, so it doubles as the outward direction: a spark at
    // (100, 0) gives its sprinkles a drift of (0.15, 0).
    set->m_desc.movementAdditional = _position * kSprinkleDrift;
    return set;
}

Vec2 FireworkEffect::GetPosition() const
{
    const Engine::NodeTransform* transform = m_node->GetTransform();
    return transform != nullptr ? Vec2(transform->GetPosition().x, transform->GetPosition().y) : Vec2(0.0f, 0.0f);
}

void FireworkEffect::Update(uint32_t _dtMs)
{
    if (!m_active)
        return;
    const int32_t previous = m_elapsed;
    m_elapsed += int32_t(_dtMs);
    if (m_elapsed < m_delay)
        return;
    // The test uses the time before this frame, so the frame that crosses the end still moves the
    // ring in full. With an end at 500 and frames of 16 ms, the frame from 496 to 512 is flight
    // and the next one bursts.
    const bool moving = previous < m_endTime;
    // For example, 16 ms at speed 20 widens the ring by 3.2 units, before the node's scale.
    if (moving)
        m_radius += float(_dtMs) / 100.0f * m_speed;
    bool sprinkled = false;
    bool sprinklesAlive = false;
    for (Spark& spark : m_sparks) {
        const Vec2 position(m_radius * std::cos(spark.angle), m_radius * std::sin(spark.angle));
        if (moving) {
            spark.image->SetPosition(position);
            spark.image->SetVisible(true);
            spark.trail->m_sourcePosition = spark.trail->m_emitterPosition = ToParticlePoint(position);
            Emit(*spark.trail, -1);
            continue;
        }
        spark.trail->m_emitting = false;
        spark.image->SetVisible(false);
        // An empty pointer marks the first frame after the flight, so each spark bursts once,
        // where it stopped.
        if (!spark.sprinkle) {
            spark.sprinkle = CreateSprinkleSet(position);
            Emit(*spark.sprinkle, kSprinkleEmitMs);
            m_node->AddChild(spark.sprinkle.Get());
            sprinkled = true;
        }
        sprinklesAlive = sprinklesAlive || spark.sprinkle->m_emitting || spark.sprinkle->GetCount() > 0;
    }
    // Trails have no say here: once the flight is over, the firework lasts as long as a sprinkle
    // set is emitting or has particles left.
    m_active = moving || sprinkled || sprinklesAlive;
}

} // namespace Kelvane::Fizzgrove
