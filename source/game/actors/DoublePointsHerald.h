#pragma once
#include "source/game/Characters/ContentFlashPlayerNode.h"

#include <cstdint>
#include <deque>

namespace Kelvane::Fizzgrove {

// The double-points announcement shown beside the level's intro: the herald timeline of
// the running local events, looping until its owner takes it away. Its icon layers
// ("doublescore_icon" and a number, any letter case) show the running events' herald
// icons, the highest number taking the first event's; the others keep their picture.
class DoublePointsHerald : public ContentFlashPlayerNode {
    KELVANE_CLASS(DoublePointsHerald, Engine::Node)

public:
    explicit DoublePointsHerald(uint32_t _assetId);

    uint32_t GetAssetId() const { return m_assetId; }

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    uint32_t m_assetId;
    std::deque<uint32_t> m_icons;
    int32_t m_remaining = 0;
};

} // namespace Kelvane::Fizzgrove
