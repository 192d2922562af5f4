#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Delegate.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/ISpecialBubbleAnimationManager.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// One run of the pack-burst bubble's animation: six small bubbles whose layers
// ("bubbleyellow", "bubblegreen", "bubbleblue", "bubblepurple" and twice "bubblered", in
// any capitalisation) take the colours given to SetColours.
class FlashPlayerNodePackBurst : public Engine::FlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodePackBurst, Node)

public:
    static constexpr uint32_t kAnimationId = 0x34886FC2;
    static constexpr int32_t kSlotCount = 6;

    explicit FlashPlayerNodePackBurst(IAnimationListener* _listener);

    // Slot i shows the plain bubble of colour i.
    void SetColours(const int32_t (&_colours)[kSlotCount]);
    void OnLayerLoaded(Engine::FlashAnimationLayer* _layer) override;

    int32_t GetColour(int32_t _slot) const { return m_slots[_slot].colour; }
    Engine::TextureDrawer* GetSprite(int32_t _slot) const { return m_slots[_slot].sprite; }

private:
    struct Slot {
        Engine::TextureDrawer* sprite = nullptr; // held by the layer's node
        int32_t colour = 0;
    };

    Slot m_slots[kSlotCount];
};

// The pack-burst bubble (kind 38): two bursts take turns, so that each run starts with the
// colour the previous one ended on, while the colours cycle through the level's colours.
class PackBurstAnimationManager : public ISpecialBubbleAnimationManager,
                                  public Engine::FlashPlayerNode::IAnimationListener {
public:
    // Fills the colours of the bubble (at least one; with none no burst plays).
    using ColourSource = Crosslane_Legacy::Delegate<void, Engine::Array<int32_t>&>;

    PackBurstAnimationManager(Engine::Node* _parent, const ColourSource& _colourSource);
    ~PackBurstAnimationManager() override;

    void OnBubbleChanged(const BubbleBase::BubbleType& /*_type*/) override {}
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    Engine::Node* GetLayer() const { return m_layer.Get(); }
    FlashPlayerNodePackBurst* GetBurst(int32_t _index) const { return (_index == 0 ? m_burstA : m_burstB).Get(); }

private:
    void PlayBurst(FlashPlayerNodePackBurst& _burst, int32_t _firstColour);

    Engine::SharedPtr<Engine::Node> m_layer;
    Engine::SharedPtr<FlashPlayerNodePackBurst> m_burstA;
    Engine::SharedPtr<FlashPlayerNodePackBurst> m_burstB;
    int32_t m_nextColourIndex = 0;
    Engine::Array<int32_t> m_colours;
};

} // namespace Kelvane::Fizzgrove
