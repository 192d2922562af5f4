#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class BubbleGraphicsNode;

// The timeline nodes of bubbles that draw something of their own in a named layer. Each
// plays at once; without its animation data (logged by whoever looked it up) it draws
// only what it holds itself.

// The listener of nodes that leave their parent once their timeline has ended; it holds
// nothing, so the node may outlive whoever made it.
Engine::FlashPlayerNode::IAnimationListener* RemoveWhenFinished();

// A pop in the bubble's colour: its "bubble" layer shows the bubble's plain texture
// (or a given texture), which the animation bursts.
class FlashPlayerNodeBubblePop : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeBubblePop, FlashPlayerNode)

public:
    FlashPlayerNodeBubblePop(Engine::FlashAnimationData* _data, const BubbleBase::BubbleType& _type, int32_t _playMode,
                             IAnimationListener* _listener);
    FlashPlayerNodeBubblePop(Engine::FlashAnimationData* _data, uint32_t _textureId, int32_t _playMode,
                             IAnimationListener* _listener);

    // The plain texture that stands for a bubble: its catalogue texture, else the plain
    // bubble of its colour; 0 for none.
    static uint32_t GetBubbleTexture(const BubbleBase::BubbleType& _type);
};

// A splat in one of the eight bubble colours (1 to 8): its "splat" layer shows the
// plain bubble of that colour, which the animation spreads; other numbers keep the
// layer's own look. Plays once.
class FlashPlayerNodeSplashSplat : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeSplashSplat, FlashPlayerNode)

public:
    FlashPlayerNodeSplashSplat(Engine::FlashAnimationData* _data, int32_t _colour, IAnimationListener* _listener);
};

// The candy boost, looping; its "face" layer is drawn only with the face.
class FlashPlayerNodeCandyBoost : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeCandyBoost, FlashPlayerNode)

public:
    FlashPlayerNodeCandyBoost(Engine::FlashAnimationData* _data, bool _withFace);
};

// The honey drop, in the bubble's play mode: a kind-3 bubble's run ends, and a falling
// one's end releases its piece.
class FlashPlayerNodeHoneyDrop : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeHoneyDrop, FlashPlayerNode)

public:
    FlashPlayerNodeHoneyDrop(Engine::FlashAnimationData* _data, int32_t _playMode);
};

// The spiked conker of a falling kind-10 bubble, played once: its end releases the piece.
class FlashPlayerNodeFallingConker : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeFallingConker, FlashPlayerNode)

public:
    FlashPlayerNodeFallingConker(Engine::FlashAnimationData* _data, int32_t _playMode);
};

// Reveals one bubble (at first a plain blue one) in its "bubble" layer; SetBubble shows
// another and plays the reveal again.
class FlashPlayerNodeCrusherReveal : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeCrusherReveal, FlashPlayerNode)

public:
    static constexpr uint32_t kAnimationId = 0xB1C30969;

    explicit FlashPlayerNodeCrusherReveal(IAnimationListener* _listener);
    ~FlashPlayerNodeCrusherReveal() override;

    void SetBubble(const BubbleBase::BubbleType& _type);
    BubbleGraphicsNode* GetBubble() const { return m_bubble.Get(); }

private:
    Engine::SharedPtr<BubbleGraphicsNode> m_bubble;
};

// A flower petal: shows the first frame of its data and grows or shrinks by a scale
// tween, each frame from + (to - from) x min(elapsed / duration, 1).
class FlashPlayerNodeFlowerPetal : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeFlowerPetal, FlashPlayerNode)

public:
    FlashPlayerNodeFlowerPetal(Engine::FlashAnimationData* _data, IAnimationListener* _listener);

    void SetScaleTween(uint32_t _durationMs, float _from, float _to);
    bool Update() override;

    float GetTweenScale() const;

private:
    uint32_t m_tweenDuration = 0;
    uint32_t m_tweenElapsed = 0;
    float m_tweenFrom = 1.0f;
    float m_tweenTo = 1.0f;
};

} // namespace Kelvane::Fizzgrove
