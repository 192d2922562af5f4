#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/effects/GameEffect.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// A ring of sparks flying out from a point, each pulling a particle trail, that
// ends in a small burst of sprinkles. Everything it draws hangs under its own node
// on the parent; deleting the firework takes that node away.
class FireworkEffect : public GameEffect {
public:
    // Times in milliseconds; the ring grows _speed units per 100 ms until delay +
    // duration; the node takes the position and the scale.
    FireworkEffect(Engine::Node* _parent, const Engine::Vec2& _position, uint32_t _textureId, int32_t _sparkCount,
                   int32_t _durationMs, int32_t _delayMs, float _speed, float _scale);
    ~FireworkEffect() override;

    void Update(uint32_t _dtMs) override;

    Engine::Vec2 GetPosition() const;
    uint32_t GetTextureId() const { return m_textureId; }
    int32_t GetSparkCount() const { return int32_t(m_sparks.size()); }
    // Radians; spark i starts at -90 degrees + i x 360 / count.
    float GetSparkAngle(int32_t _index) const { return m_sparks[size_t(_index)].angle; }
    Engine::TextureDrawer* GetSparkImage(int32_t _index) const { return m_sparks[size_t(_index)].image.Get(); }
    Engine::ParticleEffectSet* GetSparkTrail(int32_t _index) const { return m_sparks[size_t(_index)].trail.Get(); }
    Engine::ParticleEffectSet* GetSparkSprinkle(int32_t _index) const
    {
        return m_sparks[size_t(_index)].sprinkle.Get();
    }
    float GetRadius() const { return m_radius; }
    Engine::Node* GetNode() const { return m_node.Get(); }

private:
    struct Spark {
        Engine::SharedPtr<Engine::TextureDrawer> image;
        Engine::SharedPtr<Engine::ParticleEffectSet> trail;
        Engine::SharedPtr<Engine::ParticleEffectSet> sprinkle;
        float angle;
    };

    Engine::ParticleEffectSet* CreateTrailSet() const;
    Engine::ParticleEffectSet* CreateSprinkleSet(const Engine::Vec2& _position) const;

    Engine::SharedPtr<Engine::Node> m_node;
    std::vector<Spark> m_sparks;
    int32_t m_elapsed = 0;
    float m_radius = 0.0f;
    uint32_t m_textureId;
    int32_t m_endTime;
    int32_t m_delay;
    float m_speed;
};

} // namespace Kelvane::Fizzgrove
