/*
 * Shows a single texture by asset id as a child drawer of a node, and looks up map timelines by
 * id. Changes of id or rectangle lead to Rebuild, which replaces the drawer, or leaves the node
 * empty when the texture is not loaded. Missing ids are remembered in static sets, so each is
 * logged once.
 */
#include "source/map/view/MapPicture.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/WidgetDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <cstdio>
#include <set>

namespace Kelvane::Fizzgrove {

namespace {

// Each side is tested as not greater than zero, so reversed rectangles and sides that are not
// numbers count as empty too.
bool IsEmpty(const Engine::Rect& _rect)
{
    return !(_rect.maxX - _rect.minX > 0.0f) || !(_rect.maxY - _rect.minY > 0.0f);
}

void LogMissingOnce(uint32_t _pictureId)
{
    static std::set<uint32_t> logged;
    if (!logged.insert(_pictureId).second)
        return;
    char text[96];
    std::snprintf(text, sizeof(text), "Map picture 0x%08X is not loaded: it is not drawn", _pictureId);
    Engine::LogError(text);
}

} // namespace

Engine::FlashAnimationData* FindMapTimeline(uint32_t _animationId)
{
    Engine::FlashAnimationData* data = GetLoadedTimeline(_animationId);
    static std::set<uint32_t> logged;
    if (data == nullptr && logged.insert(_animationId).second) {
        char text[96];
        std::snprintf(text, sizeof(text), "Map timeline 0x%08X is not loaded: it is not drawn", _animationId);
        Engine::LogError(text);
    }
    return data;
}

MapPicture::MapPicture(uint32_t _pictureId, const Engine::Rect& _rect)
    : m_pictureId(_pictureId)
    , m_rect(_rect)
{
    Rebuild();
}

// An asset of another type under this id counts as not loaded, as does a missing asset manager.
bool MapPicture::IsLoaded(uint32_t _pictureId)
{
    Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager();
    Engine::Object* asset = assets != nullptr ? assets->GetAsset(_pictureId) : nullptr;
    return Engine::IsInstanceOf<Engine::TextureRegion>(asset);
}

// The same id is skipped only while something is drawn. A picture that was missing is therefore
// tried again, and appears if its texture has been loaded since.
void MapPicture::SetPicture(uint32_t _pictureId)
{
    if (_pictureId == m_pictureId && HasPicture())
        return;
    m_pictureId = _pictureId;
    Rebuild();
}

void MapPicture::SetRect(const Engine::Rect& _rect)
{
    m_rect = _rect;
    Rebuild();
}

Engine::Vec2 MapPicture::GetRegionSize() const
{
    if (!IsLoaded(m_pictureId))
        return Engine::Vec2(0.0f, 0.0f);
    const Engine::Rect r = Engine::TextureDrawer::GetRegionRect(m_pictureId);
    return Engine::Vec2(r.maxX - r.minX, r.maxY - r.minY);
}

// The old children go before the loaded test, so a switch to a missing picture leaves nothing of
// the previous one on screen.
void MapPicture::Rebuild()
{
    RemoveAllChildren();
    if (!IsLoaded(m_pictureId)) {
        LogMissingOnce(m_pictureId);
        return;
    }
    Engine::WidgetDrawer* drawer = Engine::TextureDrawer::Create(m_pictureId);
    if (!IsEmpty(m_rect))
        drawer->SetRect(m_rect);
    AddChild(drawer);
}

} // namespace Kelvane::Fizzgrove
