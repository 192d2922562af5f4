#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/actors/BubbleActor.h"
#include "source/game/base/IActor.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class PulseTint;

// Data of a falling bubble: the splitter's flag and three numbers its creator
// gives (an end-of-level shot's point value first; peg dragons count bounces in
// the other two).
class FallingBubbleModel : public IActorModel {
public:
    FallingBubbleModel(int32_t _a, int32_t _b, int32_t _c) : m_numbers{_a, _b, _c} {}

    bool IsSplit() const { return m_split; }
    void SetSplit() { m_split = true; }
    int32_t GetNumber(int32_t _index) const { return m_numbers[_index]; }
    void SetNumber(int32_t _index, int32_t _value) { m_numbers[_index] = _value; }

private:
    bool m_split = false;
    int32_t m_numbers[3];
};

// Draws a falling bubble with the off-board art, turns it (the shine keeps its
// place), drags an optional trail along, pulses a ticking fruit bomb and can
// move to another layer after a delay.
class FallingBubbleView : public IActorView, public BubbleActor {
public:
    // The graphic goes first under the parent unless _append; the view owns the trail.
    FallingBubbleView(Engine::Node* _parent, const BubbleType& _type, bool _append, Engine::ParticleEffectSet* _trail,
                      int32_t _variant, float _x, float _y, float _extra);
    // The trail stops and removes itself once its particles are gone.
    ~FallingBubbleView() override;

    void SetPosition(const Engine::Vec2& _position) override;
    void SetRotation(float _angle);
    void UpdateEffects(float _dtMs);
    // Peeplets lose their skeletal art; the trail stops emitting.
    void OnDelayExpired();
    // (Re)starts the bomb countdown: three pulse stages, then done.
    void StartBombPulse();
    void ReparentAfter(Engine::Node* _node, float _delayMs);

    bool IsPulseDone() const { return m_pulseDone; }
    bool IsPulsing() const { return m_pulsing; }
    Engine::ParticleEffectSet* GetTrail() const { return m_trail.Get(); }
    Engine::ParticleEffectSet* GetBombSpark() const { return m_bombSpark.Get(); }

private:
    std::unique_ptr<PulseTint> m_pulseTint;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_bombSpark;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_trail;
    float m_reparentDelayMs = 0.0f;
    Engine::Node* m_targetParent = nullptr;
    int32_t m_pulseStage = 0;
    bool m_pulsing = false;
    bool m_pulseDone = false;
    bool m_reparentPending = false;
};

} // namespace Kelvane::Fizzgrove
