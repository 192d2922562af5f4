#pragma once

#include "engine/Core/Vector.h"
#include "source/game/Characters/AnimationGroupManager.h"

namespace Kelvane::Engine {
class Class;
}

namespace Kelvane::Fizzgrove {

// The animations of one pig drawn as timelines: every group its pack lists, at the pig's
// size, under the root node it is given.
class PiggyAnimationManager : public AnimationGroupManager<Engine::FlashPlayerNode> {
public:
    // The class the skeleton factory builds the pig group for.
    static const Engine::Class* StaticClass();

    // The pig's pack must be loaded. _offset is kept for the owner.
    PiggyAnimationManager(Engine::Node* _root, const Engine::Vec2& _offset, int32_t _pigIndex, bool _small);

    // 0 whole, 1 and 2 ever more hurt.
    void SetDamageState(int32_t _state) { m_damageState = _state; }
    int32_t GetDamageState() const { return m_damageState; }
    int32_t GetPigIndex() const { return m_pigIndex; }
    const Engine::Vec2& GetOffset() const { return m_offset; }
    bool HasGroup(int32_t _group) const { return GetImplementation()->HasGroup(_group); }

private:
    Engine::Vec2 m_offset;
    int32_t m_pigIndex;
    int32_t m_damageState = 0;
};

} // namespace Kelvane::Fizzgrove
