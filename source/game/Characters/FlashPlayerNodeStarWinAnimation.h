#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/Characters/ContentFlashPlayerNode.h"

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// The star reveal: a burst whose "star" layer shows a drawer of the caller's. It is
// made showing its first frame and waits for Play; its end goes to the listener.
class FlashPlayerNodeStarWinAnimation : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeStarWinAnimation, Engine::Node)

public:
    static constexpr uint32_t kAssetId = 0x6B1E2C44;

    // Draws nothing when the timeline is not loaded.
    FlashPlayerNodeStarWinAnimation(Engine::TextureDrawer* _drawer, IAnimationListener* _listener);

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    Engine::SharedPtr<Engine::TextureDrawer> m_drawer;
};

} // namespace Kelvane::Fizzgrove
