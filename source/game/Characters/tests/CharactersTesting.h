#pragma once

#include "assets/tests/BundleApplication.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "engine/Timeline/tests/TimelineFixture.h"
#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {

// The test application over the built bundle with these packs loaded, sounds going to
// OpenAL's wave-file output.
inline void UseCharacterBundle(std::initializer_list<const char*> _packs = {})
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
    for (const char* pack : _packs)
        Content::Testing::LoadBundlePack(pack);
}

// A timeline of still picture layers (picture 0 for a layer without one), by name.
struct LayerSpec {
    const char* name;
    uint32_t picture;
};
inline std::unique_ptr<Engine::FlashAnimationData> MakeTimeline(const std::vector<LayerSpec>& _layers)
{
    Tools::TimelineSource source;
    uint32_t id = 0;
    for (const LayerSpec& layer : _layers)
        source.layers.push_back(Engine::Testing::MakeLayer(++id, Engine::kLayerGraphic, layer.picture, 0, layer.name));
    return Engine::Testing::LoadTimeline(source);
}

// The node a timeline node made for its layer of that name, or null.
inline Engine::Node* FindLayerNode(Engine::FlashPlayerNode& _node, const std::string& _name)
{
    if (_node.GetPlayer() == nullptr)
        return nullptr;
    for (Engine::FlashAnimationLayer* layer : _node.GetPlayer()->GetLayers()) {
        if (std::string(layer->name.CStr()) == _name)
            return _node.FindLayerNode(layer);
    }
    return nullptr;
}

} // namespace Kelvane::Fizzgrove::Tests
