/*
 * Plays one character timeline while leaving chosen layers empty, and can tint the pictures of the
 * rest. The hidden names are copied first, then playback begins and layers are checked against
 * them by name.
 */
#include "source/game/Characters/CharacterFlashPlayerNode.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/FlashPlayer.h"

namespace Kelvane::Fizzgrove {

CharacterFlashPlayerNode::CharacterFlashPlayerNode(Engine::FlashAnimationData* _data,
                                                   const Engine::ObjectArray<Engine::String>& _hiddenLayers,
                                                   int32_t _playMode, IAnimationListener* _listener)
    : ContentFlashPlayerNode(_playMode, _listener), m_hiddenLayers(_hiddenLayers)
{
    // Begin waits for the body, when m_hiddenLayers is filled and a virtual call to FillOwnLayer
    // reaches this class.
    Begin(_data, _playMode);
}

bool CharacterFlashPlayerNode::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* /*_layerNode*/)
{
    for (const Engine::String& hidden : m_hiddenLayers) {
        // Only the stored name is lowered here, so _lowerName must already be in lower case. True
        // claims the layer and nothing is added to it, which leaves it empty.
        if (hidden.ToLower() == _lowerName)
            return true;
    }
    return false;
}

void CharacterFlashPlayerNode::SetLayerSpritesColour(const Engine::Colour& _colour)
{
    if (GetPlayer() == nullptr)
        return;
    for (Engine::FlashAnimationLayer* layer : GetPlayer()->GetLayers()) {
        Engine::Node* node = FindLayerNode(layer);
        for (Engine::Node* child = node != nullptr ? node->GetFirstChild() : nullptr; child != nullptr;
             child = child->GetNextSibling()) {
            if (Engine::IsInstanceOf<Engine::TextureDrawer>(child)) {
                static_cast<Engine::TextureDrawer*>(child)->SetCornerColours(_colour, _colour, _colour, _colour);
                // Only the first texture drawer of each layer is tinted.
                break;
            }
        }
    }
}

} // namespace Kelvane::Fizzgrove
