#pragma once

#include "engine/Core/SharedPtr.h"
#include "source/game/Characters/ContentFlashPlayerNode.h"
#include "source/game/levelfile/BubbleBase.h"

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeCrusherReveal;

// The crusher's idle animation (2728320916), looping for ever; its "bubbleblue" layer
// shows a nested reveal node drawing the bubble the crusher carries.
class FlashPlayerNodeCrusherIdle : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeCrusherIdle, Engine::FlashPlayerNode)

public:
    static constexpr uint32_t kAssetId = 2728320916u;

    // Draws nothing when the timeline is not loaded.
    explicit FlashPlayerNodeCrusherIdle(IAnimationListener* _listener);
    ~FlashPlayerNodeCrusherIdle() override;

    // The reveal node shows the bubble and plays again.
    void SetRevealedBubble(const BubbleBase::BubbleType& _type);
    FlashPlayerNodeCrusherReveal* GetReveal() const { return m_reveal.Get(); }

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    Engine::SharedPtr<FlashPlayerNodeCrusherReveal> m_reveal;
};

} // namespace Kelvane::Fizzgrove
