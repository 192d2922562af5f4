/*
 * Queues one textured quad for a named region, looking the region up in the application's manager
 * by name. SetUpRegion checks the frame and computes its UVs once, and later draws reuse them
 * until the name or the manager's generation changes. Draw then transforms the extents to world
 * corners, skips the quad when it lies off screen, and otherwise adds it with the cached texture.
 */
#include "source/network/CrossPromo/CrossPromoWidgetDrawer.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kBlendMode = 5;

} // namespace

CrossPromoWidgetDrawer::CrossPromoWidgetDrawer() = default;

void CrossPromoWidgetDrawer::SetRegionName(const std::string& _name)
{
    ResetCache();
    m_regionName = _name;
    // A new name may log its own refusal once. ResetCache alone does not clear this, so a reload
    // does not repeat the line.
    m_refusalLogged = false;
}

void CrossPromoWidgetDrawer::ResetCache()
{
    m_cachedRegion = nullptr;
    m_cachedTexture = nullptr;
    m_uvReady = false;
}

void CrossPromoWidgetDrawer::SetExtentsRect(float _left, float _top, float _right, float _bottom)
{
    m_extents[0] = _left;
    m_extents[1] = _top;
    m_extents[2] = _right;
    m_extents[3] = _bottom;
    m_localTaken = false;
}

Engine::Object* CrossPromoWidgetDrawer::Clone() const
{
    auto* copy = new CrossPromoWidgetDrawer();
    std::copy(std::begin(m_extents), std::end(m_extents), copy->m_extents);
    std::copy(std::begin(m_colours), std::end(m_colours), copy->m_colours);
    // Colours and last alpha go together, since Draw rewrites the alpha only when it changes. A
    // copy with colours at alpha 127 but a last alpha of 1 would stay half transparent at a draw
    // alpha of 1.
    copy->m_lastAlpha = m_lastAlpha;
    copy->SetRegionName(m_regionName);
    return copy;
}

bool CrossPromoWidgetDrawer::SetUpRegion(CrossPromoTextureRegion& _region)
{
    Engine::Texture* texture = _region.m_texture != nullptr ? _region.m_texture->GetTexture() : nullptr;
    const CrossPromoTexture::Meta* meta = _region.m_texture != nullptr ? &_region.m_texture->GetMeta() : nullptr;
    auto refuse = [this](const char* _why) {
        if (!m_refusalLogged)
            Engine::LogInfo(("cross promotion: region \"" + m_regionName + "\" " + _why + "; not drawn").c_str());
        m_refusalLogged = true;
        return false;
    };
    if (texture == nullptr)
        return false;
    if (_region.m_rotated)
        return refuse("is rotated");
    // The texture gives inverse sizes, so 1/256 becomes 256 again. A size of 0 refuses the region,
    // because a right edge that passes the earlier tests is at least 1.
    const float width = texture->GetInvWidth() > 0.0f ? 1.0f / texture->GetInvWidth() : 0.0f;
    const float height = texture->GetInvHeight() > 0.0f ? 1.0f / texture->GetInvHeight() : 0.0f;
    if (_region.m_left < 0 || _region.m_top < 0 || _region.m_right <= _region.m_left
        || _region.m_bottom <= _region.m_top || float(_region.m_right) > width || float(_region.m_bottom) > height)
        return refuse(meta != nullptr ? ("lies outside " + meta->image).c_str() : "lies outside its texture");
    m_texels[0] = _region.m_left;
    m_texels[1] = _region.m_top;
    m_texels[2] = _region.m_right;
    m_texels[3] = _region.m_bottom;
    // For texels 10 to 40 of a 256 wide texture, s runs from 0.0390625 to 0.15625.
    const float sLeft = float(m_texels[0]) * texture->GetInvWidth();
    const float tTop = float(m_texels[1]) * texture->GetInvHeight();
    const float sRight = float(m_texels[2]) * texture->GetInvWidth();
    const float tBottom = float(m_texels[3]) * texture->GetInvHeight();
    m_uvs[0] = Engine::Vec2(sLeft, tTop);
    m_uvs[1] = Engine::Vec2(sRight, tTop);
    m_uvs[2] = Engine::Vec2(sLeft, tBottom);
    m_uvs[3] = Engine::Vec2(sRight, tBottom);
    m_cachedRegion = &_region;
    m_cachedTexture = texture;
    m_uvReady = true;
    return true;
}

void CrossPromoWidgetDrawer::Draw()
{
    m_drew = false;
    CrossPromoTextureManager* manager = CrossPromoTextureManager::Find();
    if (manager == nullptr)
        return;
    // Anything loaded or unloaded since the cache was taken may have freed it.
    if (manager->GetGeneration() != m_cacheGeneration) {
        // Comparing region pointers would not be enough: a reloaded region may get the address of
        // a freed one.
        ResetCache();
        m_cacheGeneration = manager->GetGeneration();
    }
    CrossPromoTextureRegion* region = manager->FindRegion(m_regionName);
    if (region == nullptr)
        return;
    if (s_drawAlpha != m_lastAlpha) {
        m_lastAlpha = s_drawAlpha;
        // An alpha of 0.5 gives 127.5, cut to 127; the clamp keeps the product within a byte.
        for (Engine::Colour& colour : m_colours)
            colour.a = uint8_t(std::clamp(s_drawAlpha, 0.0f, 1.0f) * 255.0f);
    }
    // Written as a negated test so that a NaN extent is refused along with empty and reversed
    // ones.
    if (!(m_extents[2] - m_extents[0] > 0.0f) || !(m_extents[3] - m_extents[1] > 0.0f))
        return;
    if (!m_localTaken) {
        std::copy(std::begin(m_extents), std::end(m_extents), m_local);
        m_localTaken = true;
    }
    if ((!m_uvReady || m_cachedRegion != region) && !SetUpRegion(*region))
        return;
    const Engine::Mtx44& world = GetWorldTransform();
    // The corners follow the order of m_uvs: top-left, top-right, bottom-left, bottom-right.
    m_corners[0] = world.TransformPoint(Engine::Vec2(m_local[0], m_local[1]));
    m_corners[1] = world.TransformPoint(Engine::Vec2(m_local[2], m_local[1]));
    m_corners[2] = world.TransformPoint(Engine::Vec2(m_local[0], m_local[3]));
    m_corners[3] = world.TransformPoint(Engine::Vec2(m_local[2], m_local[3]));
    // The node may be turned, so the bounds come from all four corners rather than from two.
    float minX = m_corners[0].x, maxX = m_corners[0].x, minY = m_corners[0].y, maxY = m_corners[0].y;
    for (const Engine::Vec2& corner : m_corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    // The screen as it is now: the window may have been resized since the drawer was made.
    if (minX > float(Engine::GetScreenWidth()) || minY > float(Engine::GetScreenHeight()) || maxX < m_cullLeft
        || maxY < m_cullTop)
        return;
    Engine::DrawCall::AddQuad(m_cachedTexture->GetMaterial(kBlendMode), world[11], m_colours, m_uvs, m_corners);
    m_drew = true;
}

} // namespace Kelvane::Fizzgrove
