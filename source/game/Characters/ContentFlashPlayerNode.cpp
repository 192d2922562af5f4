/*
 * Gives every loaded layer a node and lets the subclass fill it before the layer's own picture is
 * used.
 */
#include "source/game/Characters/ContentFlashPlayerNode.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashAnimationLayer.h"

namespace Kelvane::Fizzgrove {

void ContentFlashPlayerNode::Begin(Engine::FlashAnimationData* _data, int32_t _startMode)
{
    if (_data != nullptr)
        StartPlayer(_data->CreatePlayer(), _startMode, 0);
}

void ContentFlashPlayerNode::OnLayerLoaded(Engine::FlashAnimationLayer* _layer)
{
    auto* node = new Engine::Node();
    const bool hasPicture = _layer->graphicId != 0;
    if (hasPicture || OffersEveryLayer()) {
        // A refused layer without a picture keeps an empty node, which is still attached below so
        // that it has its place in the tree.
        if (!FillOwnLayer(_layer->name.ToLower(), node) && hasPicture)
            node->AddChildFirst(Engine::CreateFlashLayerSprite(*_layer));
    }
    AttachLayerNode(_layer, node);
}

} // namespace Kelvane::Fizzgrove
