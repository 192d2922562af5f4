/*
 * Cuts a drawer's rectangle and its texel range from the top by the same share. Both are measured
 * once in the constructor, so SetShare works from the full picture and not from its last result.
 */
#include "source/game/hud/VerticalFill.h"

#include "engine/Drawers/TextureDrawer.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

VerticalFill::VerticalFill(Engine::TextureDrawer* _drawer) : m_drawer(_drawer)
{
    const Engine::Rect rect = _drawer->GetRect();
    m_minX = rect.minX;
    m_maxX = rect.maxX;
    m_bottom = rect.maxY;
    m_height = rect.maxY - rect.minY;
    // An art id that is not loaded has no texels to narrow: only the rectangle shrinks.
    if (_drawer->GetRegion() != nullptr) {
        m_texelTop = _drawer->m_texelTop;
        m_texelHeight = uint16_t(_drawer->m_texelBottom - _drawer->m_texelTop);
    }
}

void VerticalFill::SetShare(float _share)
{
    const float shown = std::clamp(_share, 0.0f, 1.0f);
    const float height = m_height * shown;
    m_drawer->SetRect(Engine::Rect{m_minX, m_bottom - height, m_maxX, m_bottom});
    if (m_texelHeight != 0) {
        // The first texel moves down by the part not shown: of 100 texels at a share of 0.25, it
        // moves by 75.
        m_drawer->m_texelTop = uint16_t(m_texelTop + m_texelHeight - uint16_t(float(m_texelHeight) * shown));
        m_drawer->UpdateUVs(true);
    }
    m_drawer->SetVisible(height > 0.0f);
}

} // namespace Kelvane::Fizzgrove
