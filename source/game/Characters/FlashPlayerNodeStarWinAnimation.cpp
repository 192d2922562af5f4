/*
 * Plays the star win animation with the caller's drawer in place of the picture on its "star"
 * layer. The drawer is stored before Begin, which fills the layers.
 */
#include "source/game/Characters/FlashPlayerNodeStarWinAnimation.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashPlayer.h"

namespace Kelvane::Fizzgrove {

FlashPlayerNodeStarWinAnimation::FlashPlayerNodeStarWinAnimation(Engine::TextureDrawer* _drawer,
                                                                 IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashOnce, _listener), m_drawer(_drawer)
{
    Begin(FindTimeline(kAssetId, "FlashPlayerNodeStarWinAnimation"), Engine::kFlashFirstFrame);
}

bool FlashPlayerNodeStarWinAnimation::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    // Without a drawer the star layer keeps its own picture.
    if (_lowerName != "star" || !m_drawer)
        return false;
    _layerNode->AddChildFirst(m_drawer.Get());
    return true;
}

} // namespace Kelvane::Fizzgrove
