#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/base/PuzzleBoardEffect.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

// A particle burst on a board cell: once its wait is over the set joins the
// parent (in a holder the view moves with the cell) and emits for its
// emission time; the effect is over on the first update that finds no live
// particle. The effect holds the holder; the set is the holder's child.
class PuzzleBoardParticleEffect : public PuzzleBoardEffect {
public:
    // The set starts silent; _emitMs of emission once attached.
    PuzzleBoardParticleEffect(PositionTemplate<short> _cell, uint32_t _delayMs, Engine::Node* _parent,
                              Engine::ParticleEffectSet* _particles, int32_t _emitMs);
    // The scene drops the holder and the set at its next update.
    ~PuzzleBoardParticleEffect() override;

    bool Update(uint32_t _dtMs) override;
    void SetPosition(const Engine::Vec2& _position) override;
    void SetScale(float _scale);

    Engine::ParticleEffectSet* GetParticles() const { return m_particles; }

private:
    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::Node> m_holder;
    Engine::ParticleEffectSet* m_particles;
    int32_t m_emitMs;
};

} // namespace Kelvane::Fizzgrove
