#pragma once

#include "engine/Core/SharedPtr.h"
#include "source/game/Characters/ContentFlashPlayerNode.h"
#include "source/game/levelfile/BubbleBase.h"

namespace Kelvane::Fizzgrove {

class BubbleGraphicsNode;

// A bubble appearing (timeline 0x5D04B858, shown on its first frame until played): its
// "bubble" layer shows a bubble graphic of its own.
class FlashPlayerNodeBubbleAppear : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeBubbleAppear, Engine::Node)

public:
    static constexpr uint32_t kAssetId = 0x5D04B858;

    // Draws nothing when the timeline is not loaded.
    explicit FlashPlayerNodeBubbleAppear(IAnimationListener* _listener);
    ~FlashPlayerNodeBubbleAppear() override;

    // The inner graphic shows the descriptor.
    void SetBubble(const BubbleBase::BubbleType& _type);
    BubbleGraphicsNode* GetBubbleGraphic() const { return m_bubble.Get(); }

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    Engine::SharedPtr<BubbleGraphicsNode> m_bubble;
};

} // namespace Kelvane::Fizzgrove
