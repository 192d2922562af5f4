#include "source/game/actors/DoublePointsHerald.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kIconLayer = "doublescore_icon";
// The icons are drawn from the scaled packs.
constexpr float kIconScale = 4.0f;

} // namespace

DoublePointsHerald::DoublePointsHerald(uint32_t _assetId)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, nullptr), m_assetId(_assetId)
{
    if (const LocalEventService* events = LocalEventService::Find()) {
        for (uint32_t icon : events->GetHeraldIconIds())
            m_icons.push_back(icon);
    }
    m_remaining = int32_t(m_icons.size());
    Begin(FindTimeline(_assetId, "DoublePointsHerald"), Engine::kFlashLoop);
}

bool DoublePointsHerald::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    // With every icon placed a layer numbered 0 would match: it keeps its picture.
    if (m_icons.empty() || _lowerName != (kIconLayer + std::to_string(m_remaining)).c_str())
        return false;
    _layerNode->AddChildFirst(Engine::TextureDrawer::Create(m_icons.front(), kIconScale, 0, -1, true));
    m_icons.pop_front();
    --m_remaining;
    return true;
}

} // namespace Kelvane::Fizzgrove
