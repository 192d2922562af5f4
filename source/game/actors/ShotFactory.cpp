/*
 * Assembles a shot in a fixed order: the actor, its model, its view with the trail, and last the
 * physics body with the simulation around it. The bubble's kind alone picks the trail, apart from
 * kind 1, where the colour counts too. The finished actor is handed to the caller.
 */
#include "source/game/actors/ShotFactory.h"

#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/effects/ShotTrail.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kPlainTrail = 0x853915B2;
constexpr uint32_t kSuperFireballTrail = 0xC07559FA;
constexpr uint32_t kKind49Trail = 0xEAE6B59D;
// Kind-1 shots trail their colour.
constexpr uint32_t kColourTrails[9] = {0x853915B2, 0x6DA2258F, 0x99B2A8CD, 0xDEAA5250, 0x19E992E1,
                                       0x2390E309, 0x13D00E0F, 0x70EEB3DE, 0x837B6787};

} // namespace

ShotFactory::ShotFactory(IShotCollidedCB* _callback, GameSimulationLayer* _physicsLayer, Engine::Node* _node)
    : m_node(_node), m_callback(_callback), m_physicsLayer(_physicsLayer)
{
}

// Style and particle texture vary separately: kinds 6, 9 and 69 change the style but keep the
// plain texture, kinds 49 and 1 change only the texture, and kind 7 changes both.
ShotFactory::Trail ShotFactory::GetTrail(const BubbleBase::BubbleType& _bubble)
{
    switch (_bubble.kind) {
    case 6: return {ParticleEffectLibrary::eTrailFireball, kPlainTrail};
    case 7: return {ParticleEffectLibrary::eTrailSuperFireball, kSuperFireballTrail};
    case 9: case 69: return {ParticleEffectLibrary::eTrailRainbow, kPlainTrail};
    case 49: return {0, kKind49Trail};
    case 1: return {0, BubbleBase::GetColourForKind(_bubble, kColourTrails)};
    default: return {0, kPlainTrail};
    }
}

ActorShot* ShotFactory::CreateShot(const BubbleBase::BubbleType& _bubble, const Engine::Vec2& _launchPixels,
                                   const Engine::Vec2& _directionPixels, bool _counted, bool _spinLevel,
                                   PhysicsWorld* _physics, float _speed)
{
    auto* shot = new ActorShot(_launchPixels, m_callback, _counted, _spinLevel, _physics, _directionPixels, _bubble);
    shot->SetModel(new ShotModel(_speed));
    auto* view = new ShotView(m_node, _bubble, _launchPixels, 0.0f);
    const Trail trail = GetTrail(_bubble);
    // The trail hangs under the factory's node beside the bubble, not under the bubble itself.
    view->SetTrail(new ShotTrail(_launchPixels, trail.effectId, m_node, trail.style));
    shot->SetView(view);
    // The body and the simulation use the layer's world; _physics goes to the actor alone.
    PhysicsWorld* world = m_physicsLayer->GetPhysicsWorld();
    // The body is created with a pointer to the shot, so the actor has to exist first. It gets the
    // same speed factor that the model keeps.
    b2Body* body = world->CreateShotBody(shot, _launchPixels, _directionPixels, _speed);
    shot->SetSimulation(world, new ActorSimulation(world->GetB2World(), body));
    return shot;
}

} // namespace Kelvane::Fizzgrove
