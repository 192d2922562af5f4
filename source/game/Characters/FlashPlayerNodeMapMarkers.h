#pragma once

#include "source/game/Characters/ContentFlashPlayerNode.h"

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// A world-map level marker whose "map_marker_dud" layer shows a texture the map chooses
// and may change later.
class FlashPlayerNodeMapLevel : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeMapLevel, Engine::Node)

public:
    FlashPlayerNodeMapLevel(Engine::FlashAnimationData* _data, uint32_t _markerTexture, int32_t _playMode,
                            IAnimationListener* _listener);

    // A new id goes on the marker sprite; nothing before the marker layer has loaded.
    void SetMarkerTexture(uint32_t _textureId);
    // Null when the animation has no marker layer.
    Engine::TextureDrawer* GetMarkerSprite() const { return m_markerSprite; }

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    Engine::TextureDrawer* m_markerSprite = nullptr;
    uint32_t m_markerTexture;
};

// The level marker that can also show the looping hard-level animation (timeline
// 115459468) on its marker.
class FlashPlayerNodeMapNodeAttract : public FlashPlayerNodeMapLevel {
    KELVANE_CLASS(FlashPlayerNodeMapNodeAttract, Engine::Node)

public:
    static constexpr uint32_t kHardLevelAssetId = 115459468;

    using FlashPlayerNodeMapLevel::FlashPlayerNodeMapLevel;

    // Shows or hides the hard-level animation, made on the first showing as a child of
    // the marker sprite; a marker without a marker sprite shows it nowhere.
    void ShowHardLevelMarker(bool _show);
    Engine::FlashPlayerNode* GetHardLevelNode() const { return m_hardLevelNode; }

private:
    Engine::FlashPlayerNode* m_hardLevelNode = nullptr;
};

} // namespace Kelvane::Fizzgrove
