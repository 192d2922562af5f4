#pragma once
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class ActorShot;
class GameSimulationLayer;
class IShotCollidedCB;
class PhysicsWorld;

// Builds every shot that leaves the launcher: the shot actor with its model,
// its view (the bubble with a particle trail under the factory's node) and its
// launched body. Keeps nothing of the shots it makes.
class ShotFactory {
public:
    // A shot's trail: its style (0 plain, 1 rainbow, 2 fireball, 3 super
    // fireball) and its particle texture.
    struct Trail {
        int32_t style;
        uint32_t effectId;
    };

    ShotFactory(IShotCollidedCB* _callback, GameSimulationLayer* _physicsLayer, Engine::Node* _node);

    // A new shot for the caller to add to the actors manager. _speed is the
    // launcher's speed factor, 0 to 1.
    ActorShot* CreateShot(const BubbleBase::BubbleType& _bubble, const Engine::Vec2& _launchPixels,
                          const Engine::Vec2& _directionPixels, bool _counted, bool _spinLevel,
                          PhysicsWorld* _physics, float _speed);

    static Trail GetTrail(const BubbleBase::BubbleType& _bubble);

private:
    Engine::Node* m_node;
    IShotCollidedCB* m_callback;
    GameSimulationLayer* m_physicsLayer;
};

} // namespace Kelvane::Fizzgrove
