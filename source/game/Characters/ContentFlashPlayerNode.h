#pragma once

#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The base of the game's timeline nodes that fill some named layers with content of their
// own (a texture chosen at run time, a nested animation, digits, or nothing) in place of
// the layer's picture. Each layer gets an empty node, hung first under its parent layer's
// node; a layer with a picture gets the member's content when its lower-cased name is one
// of the member's, else its picture. A member creates and starts its player in its
// constructor.
class ContentFlashPlayerNode : public Engine::FlashPlayerNode {
public:
    void OnLayerLoaded(Engine::FlashAnimationLayer* _layer) override;

protected:
    using Engine::FlashPlayerNode::FlashPlayerNode;

    // Creates, loads and starts the player of _data in _startMode; nothing without data.
    void Begin(Engine::FlashAnimationData* _data, int32_t _startMode);
    // Fills the node of a layer that is the member's own, named _lowerName: false for a
    // layer that shows its own picture.
    virtual bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) = 0;
    // Whether layers without a picture are offered to FillOwnLayer too.
    virtual bool OffersEveryLayer() const { return false; }
};

} // namespace Kelvane::Fizzgrove
