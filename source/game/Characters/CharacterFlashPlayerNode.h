#pragma once

#include "engine/Collections/ObjectArray.h"
#include "engine/Core/Colour.h"
#include "source/game/Characters/ContentFlashPlayerNode.h"

namespace Kelvane::Fizzgrove {

// One character animation: the accessory layers named in the hidden list (any
// capitalisation) stay empty, every other layer draws its picture.
class CharacterFlashPlayerNode : public ContentFlashPlayerNode {
    KELVANE_CLASS(CharacterFlashPlayerNode, Engine::FlashPlayerNode)

public:
    // Keeps a copy of the names; plays _data in _playMode at once.
    CharacterFlashPlayerNode(Engine::FlashAnimationData* _data, const Engine::ObjectArray<Engine::String>& _hiddenLayers,
                             int32_t _playMode, IAnimationListener* _listener);

    // Tints every layer's picture on all four corners (opaque black shows a silhouette).
    void SetLayerSpritesColour(const Engine::Colour& _colour);

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    Engine::ObjectArray<Engine::String> m_hiddenLayers;
};

} // namespace Kelvane::Fizzgrove
