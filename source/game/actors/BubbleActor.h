#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class BubbleGraphicsNode;
class BubblePopActor;
class ShotTrail;

// A bubble shown off the board grid: its own graphics node under a parent node. The
// visual half of the shot and of falling bubbles.
class BubbleActor : public BubbleBase {
public:
    // _append: the last child of the parent, else the first.
    BubbleActor(Engine::Node* _parent, const BubbleType& _type, const Engine::Vec2& _position, bool _append,
                bool _loose, int32_t _variant, float _extra);
    // Takes the graphic out of the parent when the parent still holds it.
    ~BubbleActor() override;

    void SetBubble(const BubbleType& _type);
    virtual void SetPosition(const Engine::Vec2& _position);
    virtual void Update(float /*_dtMs*/) {}
    // Finished, and the graphic hidden.
    void Hide();

    bool IsFinished() const { return m_finished; }
    BubbleGraphicsNode* GetGraphic() const { return m_graphic.Get(); }
    float GetExtra() const { return m_extra; }

protected:
    Engine::SharedPtr<BubbleGraphicsNode> m_graphic;
    Engine::Node* m_parent;
    float m_extra;
    bool m_finished = false;
};

// The launcher's shot: a bubble that drags the shot's particle trail along.
class CannonBallActor : public BubbleActor {
public:
    CannonBallActor(Engine::Node* _parent, const BubbleType& _type, float _x, float _y, float _extra);
    ~CannonBallActor() override;

    // The shot view's trail, owned from now on.
    void SetTrail(ShotTrail* _trail);
    ShotTrail* GetTrail() const { return m_trail.get(); }
    const BubbleType& GetLaunchedType() const { return m_launched; }

    void SetPosition(const Engine::Vec2& _position) override;
    void Update(float _dtMs) override;

private:
    std::unique_ptr<ShotTrail> m_trail;
    BubbleType m_launched;
};

// Told when an animated bubble bursts (or is destroyed without having burst).
class IBubbleAnimatorCB {
public:
    virtual ~IBubbleAnimatorCB() = default;
    virtual void OnBubbleAnimatorBurst(uint32_t* _tag, const BubbleBase::BubbleType& _type) = 0;
};

// Flies a bubble from a start point to an end point while scaling it; after its delay it
// may burst with a pop animation (then it ends once the pop is done) and tell its callback.
class BubbleAnimator : public BubbleActor {
public:
    static constexpr uint32_t kPlainPopAnimation = 0xE9EA1478;

    // Times in seconds; _popByKind uses the kind's pop animation, else _plainPop the plain
    // one. The trail, if any, goes to the effects layer at the start point.
    BubbleAnimator(IBubbleAnimatorCB* _callback, Engine::Node* _parent, Engine::Node* _effectsLayer,
                   const BubbleType& _type, const Engine::Vec2& _start, const Engine::Vec2& _end, bool _popByKind,
                   float _startScale, float _endScale, float _delay, float _duration, bool _followPath, bool _plainPop,
                   Engine::ParticleEffectSet* _trail);
    ~BubbleAnimator() override;

    void SetPosition(const Engine::Vec2& _position) override;
    void Update(float _dtMs) override;
    // Turns the bubble and its pop; the shine keeps its direction.
    void SetRotation(float _angle);
    void AddToTagHigh(uint16_t _amount) { m_tag += uint32_t(_amount) << 16; }
    void SetTag(uint32_t _tag) { m_tag = _tag; }

    static uint32_t GetPopAnimation(int32_t _kind);
    BubblePopActor* GetPop() const { return m_pop.get(); }
    Engine::ParticleEffectSet* GetTrail() const { return m_trail.Get(); }
    float GetCurrentScale() const { return m_currentScale; }
    // Seconds.
    float GetDelay() const { return m_delay; }
    float GetDuration() const { return m_duration; }

private:
    std::unique_ptr<BubblePopActor> m_pop;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_trail;
    Engine::Node* m_effectsLayer;
    IBubbleAnimatorCB* m_callback;
    float m_startScale;
    float m_endScale;
    float m_delay;
    float m_duration;
    float m_currentScale;
    float m_elapsed = 0.0f;
    bool m_reported = false;
    bool m_followPath;
    uint32_t m_tag = 0;
    Engine::Vec2 m_start;
    Engine::Vec2 m_end;
};

} // namespace Kelvane::Fizzgrove
