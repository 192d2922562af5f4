#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/effects/GameEffect.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

// One half of a popped line-splitting bubble (kind 13): variant 0 is the upper half and
// flies up the bubble's line, variant 2 the lower half and flies down it, fading out as
// they go. The sprite hangs on the parent until the effect is deleted.
class OrchelFragment : public GameEffect {
public:
    static constexpr int32_t kUpper = 0;
    static constexpr int32_t kLower = 2;
    static constexpr uint32_t kUpperTexture = 0x0F13A000;
    static constexpr uint32_t kLowerTexture = 0x0F13A002;
    // Pixels per millisecond: about one board row per step of the line's delayed hits.
    static constexpr float kSpeed = 50.0f / 60.0f;
    static constexpr int32_t kLifeMs = 450;
    // The last part of the life over which the sprite fades.
    static constexpr int32_t kFadeMs = 250;

    // Any variant other than 2 is the upper half.
    OrchelFragment(Engine::Node* _parent, int32_t _variant, const Engine::Vec2& _position);
    ~OrchelFragment() override;

    void Update(uint32_t _dtMs) override;

    int32_t GetVariant() const { return m_variant; }
    Engine::TextureDrawer* GetSprite() const { return m_sprite.Get(); }
    Engine::Vec2 GetPosition() const;

private:
    Engine::SharedPtr<Engine::TextureDrawer> m_sprite;
    Engine::Vec2 m_start;
    int32_t m_variant;
    int32_t m_elapsed = 0;
};

} // namespace Kelvane::Fizzgrove
