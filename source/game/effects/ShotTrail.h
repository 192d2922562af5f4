#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

// The particle trail under a flying shot. Its set is the parent's first child, so it
// draws beneath the shot; the view writes the shot's position and marks it moved each
// time the shot moves. A trail whose shot stops stops emitting and turns inactive
// once its last particle has died.
class ShotTrail {
public:
    ShotTrail(const Engine::Vec2& _position, uint32_t _textureId, Engine::Node* _parent, int32_t _trailType);
    ~ShotTrail();
    ShotTrail(const ShotTrail&) = delete;
    ShotTrail& operator=(const ShotTrail&) = delete;

    void SetPosition(const Engine::Vec2& _position)
    {
        m_position = _position;
        m_moved = true;
    }
    // Once per frame.
    void Update();

    bool IsActive() const { return m_active; }
    Engine::ParticleEffectSet* GetSet() const { return m_set.Get(); }

private:
    Engine::SharedPtr<Engine::ParticleEffectSet> m_set;
    Engine::Node* m_parent;
    bool m_moved = true;
    bool m_active = true;
    Engine::Vec2 m_position;
};

} // namespace Kelvane::Fizzgrove
