/*
 * Draws world-map level markers whose texture can change after loading, with an optional
 * hard-level animation on top. Both later changes act on the marker sprite, which exists only once
 * its layer has been filled.
 */
#include "source/game/Characters/FlashPlayerNodeMapMarkers.h"

#include "engine/Drawers/TextureDrawer.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr float kMarkerScale = 2.0f;
}

FlashPlayerNodeMapLevel::FlashPlayerNodeMapLevel(Engine::FlashAnimationData* _data, uint32_t _markerTexture,
                                                 int32_t _playMode, IAnimationListener* _listener)
    : ContentFlashPlayerNode(_playMode, _listener), m_markerTexture(_markerTexture)
{
    Begin(_data, _playMode);
}

bool FlashPlayerNodeMapLevel::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    if (_lowerName != "map_marker_dud")
        return false;
    m_markerSprite = Engine::TextureDrawer::Create(m_markerTexture, kMarkerScale, 0, -1, false);
    _layerNode->AddChildFirst(m_markerSprite);
    return true;
}

void FlashPlayerNodeMapLevel::SetMarkerTexture(uint32_t _textureId)
{
    // Without a sprite the new id is dropped, not kept for later; an unchanged id needs no work.
    if (m_markerSprite == nullptr || _textureId == m_markerTexture)
        return;
    m_markerTexture = _textureId;
    Engine::TextureDrawer::SetScaledTexture(m_markerSprite, _textureId, kMarkerScale);
}

void FlashPlayerNodeMapNodeAttract::ShowHardLevelMarker(bool _show)
{
    // Hiding before any showing creates nothing. When no timeline is found the pointer stays null,
    // so the next showing tries again.
    if (_show && m_hardLevelNode == nullptr && GetMarkerSprite() != nullptr) {
        Engine::FlashAnimationData* data = FindTimeline(kHardLevelAssetId, "FlashPlayerNodeMapNodeAttract");
        if (data == nullptr)
            return;
        m_hardLevelNode = new Engine::FlashPlayerNode(data, Engine::kFlashLoop, nullptr, true);
        // As a child of the sprite it moves with the marker, and later calls only switch its
        // visibility.
        GetMarkerSprite()->AddChild(m_hardLevelNode);
    }
    if (m_hardLevelNode != nullptr)
        m_hardLevelNode->SetVisible(_show);
}

} // namespace Kelvane::Fizzgrove
