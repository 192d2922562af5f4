/*
 * Draws one picture from a texture atlas as a coloured quad. The region is looked up by id on
 * first use and cached, and the quad's trimmed corners and UVs are derived from it and recomputed
 * only when their valid flags are cleared. Draw resolves the texture, refreshes those values,
 * transforms the corners, skips quads outside the cull rectangle and queues the rest. The static
 * helpers create drawers sized from the region's source size, using a pixels-per-unit value and an
 * asset manager shared by all drawers.
 */
#include "engine/Drawers/TextureDrawer.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/WidgetDrawer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationLayer.h"

#include <cstdio>

namespace Kelvane::Engine {

namespace {

constexpr uint32_t kReferenceBubbleId = 0xD9886A23;
constexpr float kBubbleRadius = 29.0f;

float s_pixelsPerUnit = 1.0f;
// Negative means not measured yet; GetUIScale fills it in.
float s_uiScale = -1.0f;
AssetManager* s_assetManager = nullptr;


// How far a picture drawn _ratio times its size moves its coordinates inwards.
int16_t EdgeInset(float _ratio)
{
    // Below twice the size there is no inset. From there it is half the ratio, cut to a whole
    // number and capped at 4: 3 gives 1, 6 gives 3, and 8 or more gives 4.
    return _ratio >= 2.0f ? int16_t(_ratio / 2.0f < 4.0f ? _ratio / 2.0f : 4.0f) : 0;
}

// Returns null alike when there is no manager, no such asset, or an asset of another type.
TextureRegion* FindRegion(uint32_t _regionId)
{
    AssetManager* manager = TextureDrawer::GetAssetManager();
    Object* object = manager != nullptr ? manager->GetAsset(_regionId) : nullptr;
    return IsInstanceOf<TextureRegion>(object) ? static_cast<TextureRegion*>(object) : nullptr;
}

Rect CentredRect(float _width, float _height)
{
    return Rect{-_width / 2.0f, -_height / 2.0f, _width / 2.0f, _height / 2.0f};
}

// The factor of the pack-scale helpers: 1 with x2 packs for both reference
// scales, 0.5 for scaled pictures with x4 packs.
float PackScaleFactor(float _referenceScale)
{
    const float f = AssetManager::GetAssetScale();
    // With an asset scale of 4, a reference scale of 2 gives 4 / 4 = 1 and one of 4 gives 2 / 4 =
    // 0.5.
    return _referenceScale < f ? f / (2.0f * _referenceScale) : 2.0f / f;
}

// The class of the screen _node is drawn on, for naming where a picture went missing.
const char* ScreenOf(const Node* _node)
{
    for (const Node* node = _node; node != nullptr; node = node->GetParent()) {
        if (IsInstanceOf<Screen>(node))
            return node->GetClass()->GetName().CStr();
    }
    return "no screen";
}

} // namespace

TextureDrawer::TextureDrawer(uint32_t _regionId, const Rect& _rect, int16_t _edgeInsetX, int16_t _edgeInsetY,
                             float _cullX, float _cullY, float _cullWidth, float _cullHeight)
    : ColouredQuad(Colour::White())
    , m_regionId(_regionId)
    , m_cullRight(_cullX + _cullWidth)
    , m_cullBottom(_cullY + _cullHeight)
    , m_cullLeft(_cullX)
    , m_cullTop(_cullY)
    , m_edgeInsetX(_edgeInsetX)
    , m_edgeInsetY(_edgeInsetY)
{
    // Calls the base version on purpose of order: the class's own SetRect would look up the region
    // at once and replace the insets just passed in.
    ColouredQuad::SetRect(_rect.minX, _rect.minY, _rect.maxX, _rect.maxY);
}

// A failed lookup is not remembered, so a region that is loaded later is found by a later call. On
// success the texel edges are copied and everything derived from the region is renewed.
TextureRegion* TextureDrawer::GetRegion()
{
    if (m_pRegion != nullptr)
        return m_pRegion;
    m_pRegion = FindRegion(m_regionId);
    if (m_pRegion == nullptr)
        return nullptr;
    m_texelLeft = m_pRegion->m_x;
    m_texelTop = m_pRegion->m_y;
    m_texelRight = m_pRegion->GetTexelRight();
    m_texelBottom = m_pRegion->GetTexelBottom();
    // Forced, because the valid flag may still be set from the region used before SetTextureId.
    UpdateUVs(true);
    m_trimValid = false;
    return m_pRegion;
}

// Only drops the cached region; the next GetRegion looks up the new one. The rectangle keeps its
// size, so callers wanting the new picture's size must call SetRect as well.
void TextureDrawer::SetTextureId(uint32_t _regionId)
{
    if (_regionId == m_regionId)
        return;
    m_regionId = _regionId;
    m_pRegion = nullptr;
}

void TextureDrawer::SetRect(const Rect& _rect)
{
    ColouredQuad::SetRect(_rect.minX, _rect.minY, _rect.maxX, _rect.maxY);
    m_trimValid = false;
    if (const TextureRegion* region = GetRegion()) {
        // Drawn size over region size: a 50-texel region drawn 200 wide has ratio 4 and an inset
        // of 2.
        m_edgeInsetX = EdgeInset((_rect.maxX - _rect.minX) / float(region->m_width));
        m_edgeInsetY = EdgeInset((_rect.maxY - _rect.minY) / float(region->m_height));
    }
    // Cleared last, since GetRegion above may just have computed UVs with the old insets and set
    // the flag.
    m_uvValid = false;
}

// Node::SetSize comes here too, so a new size also refits the picture.
void TextureDrawer::SetExtents(const Rect& _rect)
{
    Node::SetExtents(_rect);
    SetRect(_rect);
}

// With no texture yet it returns without setting the flag, so the next draw tries again.
void TextureDrawer::UpdateUVs(bool _force)
{
    if (m_uvValid && !_force)
        return;
    Texture* texture = m_pRegion != nullptr ? m_pRegion->GetTexture() : nullptr;
    if (texture == nullptr)
        return;
    const uint32_t sx = texture->GetUVShiftX();
    const uint32_t sy = texture->GetUVShiftY();
    // The shifts turn texels into finer UV units, and the insets are added in those units. Texels
    // 10 to 50 with a shift of 1 become 20 to 100, and an edge inset of 2 narrows that to 22 to
    // 98.
    const int32_t left = int32_t(m_texelLeft) << sx;
    const int32_t right = int32_t(m_texelRight) << sx;
    const int32_t top = int32_t(m_texelTop) << sy;
    const int32_t bottom = int32_t(m_texelBottom) << sy;
    const float unitsX = texture->GetUVUnitsX();
    const float unitsY = texture->GetUVUnitsY();
    const float uL = float(left + m_edgeInsetX + int32_t(m_uvInsetMin.x)) / unitsX;
    const float uR = float(right - m_edgeInsetX - int32_t(m_uvInsetMax.x)) / unitsX;
    const float vT = float(top + m_edgeInsetY + int32_t(m_uvInsetMin.y)) / unitsY;
    const float vB = float(bottom - m_edgeInsetY - int32_t(m_uvInsetMax.y)) / unitsY;
    m_pRegion->CornerUVs(uL, vT, uR, vB, m_uvs);
    m_uvValid = true;
}

// Places the trimmed picture where it sat in its untrimmed source. With a source 100 wide, offset
// 10 and width 80, a quad from -50 to 50 shrinks to -40 to 40. Needs m_pRegion to be set; m_quad
// is ordered left, right, top, bottom.
void TextureDrawer::ComputeTrimmedQuad()
{
    const TextureRegion& r = *m_pRegion;
    const float ws = r.m_sourceWidth;
    const float hs = r.m_sourceHeight;
    const float dw = m_x1 - m_x0;
    const float dh = m_y1 - m_y0;
    const float rightCut = (ws - float(r.m_offsetX + r.m_width)) / ws;
    const float bottomCut = (hs - float(r.m_offsetY + r.m_height)) / hs;
    m_quad[0] = m_x0 + float(r.m_offsetX) / ws * dw;
    // A negative cut means the region reaches past its source size; it counts as 0 so that the
    // quad stays within its rectangle.
    m_quad[1] = m_x1 - (rightCut > 0.0f ? rightCut : 0.0f) * dw;
    m_quad[2] = m_y0 + float(r.m_offsetY) / hs * dh;
    m_quad[3] = m_y1 - (bottomCut > 0.0f ? bottomCut : 0.0f) * dh;
    m_trimValid = true;
}

Texture* TextureDrawer::GetDrawTexture()
{
    TextureRegion* region = GetRegion();
    Texture* texture = region != nullptr ? region->GetTexture() : nullptr;
    // A picture that lies outside its atlas was refused (and logged): nothing to draw.
    if (texture == nullptr && (region == nullptr || !region->IsOutsideTexture())) {
        char text[160];
        std::snprintf(text, sizeof(text), "Texture to use is NULL: assetID: 0x%X on %s", m_regionId, ScreenOf(this));
        FatalError(text);
    }
    return texture;
}

void TextureDrawer::Draw()
{
    FollowDrawAlpha();
    if (!HasArea())
        return;
    // Must come before the trim check: it resolves the region that ComputeTrimmedQuad
    // dereferences, and a fresh lookup clears m_trimValid.
    Texture* texture = GetDrawTexture();
    if (texture == nullptr)
        return;
    if (!m_trimValid)
        ComputeTrimmedQuad();
    UpdateUVs(false);
    const Mtx44& m = GetWorldTransform();
    m_corners[0] = m.TransformPoint(Vec2(m_quad[0], m_quad[2]));
    m_corners[1] = m.TransformPoint(Vec2(m_quad[1], m_quad[2]));
    m_corners[2] = m.TransformPoint(Vec2(m_quad[0], m_quad[3]));
    m_corners[3] = m.TransformPoint(Vec2(m_quad[1], m_quad[3]));
    // Two opposite corners give the extent. Taking the smaller and larger of each coordinate keeps
    // the test right for a mirrored quad, and the strict comparisons still draw one that just
    // touches the edge.
    const Vec2& a = m_corners[0];
    const Vec2& b = m_corners[3];
    if ((a.x < b.x ? a.x : b.x) > m_cullRight || (a.y < b.y ? a.y : b.y) > m_cullBottom
        || (a.x > b.x ? a.x : b.x) < m_cullLeft || (a.y > b.y ? a.y : b.y) < m_cullTop)
        return;
    QueueQuad(texture);
}

void TextureDrawer::QueueQuad(Texture* _texture)
{
    DrawCall::AddQuad(_texture->GetMaterial(m_materialIndex), GetWorldTransform()[11], m_colours, m_uvs, m_corners);
}

// The 1 by 1 rectangle is a placeholder, replaced by the source size in units when the region is
// found. The cull area is the screen size at the time of creation.
WidgetDrawer* TextureDrawer::Create(uint32_t _regionId)
{
    auto* drawer = new WidgetDrawer(_regionId, Rect{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0.0f, 0.0f,
                                    float(GetScreenWidth()), float(GetScreenHeight()));
    if (drawer->GetRegion() != nullptr)
        drawer->SetRect(GetLocalRect(drawer));
    return drawer;
}

TextureDrawer* TextureDrawer::Create(uint32_t _regionId, float _referenceScale, int16_t _edgeInsetX,
                                     int16_t _edgeInsetY, bool /*_unused*/)
{
    // A negative vertical inset means the same as the horizontal one. If the region is found,
    // SetScaledTexture goes on to SetRect, which works out both insets from the drawn size.
    auto* drawer = new TextureDrawer(_regionId, Rect{0.0f, 0.0f, 1.0f, 1.0f}, _edgeInsetX,
                                     _edgeInsetY < 0 ? _edgeInsetX : _edgeInsetY, 0.0f, 0.0f,
                                     float(GetScreenWidth()), float(GetScreenHeight()));
    SetScaledTexture(drawer, _regionId, _referenceScale);
    return drawer;
}

// Regions with borders get a WidgetDrawer; others, and missing ones, get a plain drawer through
// Create.
TextureDrawer* TextureDrawer::CreateFitted(uint32_t _regionId, float _referenceScale)
{
    const TextureRegion* region = FindRegion(_regionId);
    if (region == nullptr || !region->HasBorders())
        return Create(_regionId, _referenceScale, 0, -1, false);
    auto* drawer = new WidgetDrawer(_regionId, Rect{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0.0f, 0.0f,
                                    float(GetScreenWidth()), float(GetScreenHeight()));
    SetScaledTexture(drawer, _regionId, _referenceScale);
    return drawer;
}

// Sizes the drawer by the source size times the pack factor, without pixels per unit. If the
// region is missing, the id is set but the old rectangle stays.
void TextureDrawer::SetScaledTexture(TextureDrawer* _drawer, uint32_t _regionId, float _referenceScale)
{
    _drawer->SetTextureId(_regionId);
    const TextureRegion* region = _drawer->GetRegion();
    if (region == nullptr)
        return;
    const float k = PackScaleFactor(_referenceScale);
    _drawer->SetRect(CentredRect(region->m_sourceWidth * k, region->m_sourceHeight * k));
}

Rect TextureDrawer::GetLocalRect(TextureDrawer* _drawer)
{
    const TextureRegion* region = _drawer->GetRegion();
    if (region == nullptr)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    // Centred on the origin: a 200 by 100 source at 2 pixels per unit spans -50 to 50 and -25 to
    // 25.
    return CentredRect(region->m_sourceWidth / s_pixelsPerUnit, region->m_sourceHeight / s_pixelsPerUnit);
}

Rect TextureDrawer::GetRegionRect(uint32_t _regionId)
{
    const TextureRegion* region = FindRegion(_regionId);
    if (region == nullptr)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    return CentredRect(region->m_sourceWidth / s_pixelsPerUnit, region->m_sourceHeight / s_pixelsPerUnit);
}

// Uses the trimmed size, so transparent margins cut from the source do not count.
Rect TextureDrawer::GetTrimmedRegionRect(uint32_t _regionId)
{
    const TextureRegion* region = FindRegion(_regionId);
    if (region == nullptr)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    return CentredRect(region->m_width / s_pixelsPerUnit, region->m_height / s_pixelsPerUnit);
}

float TextureDrawer::GetUIScale()
{
    if (s_uiScale < 0.0f) {
        const Rect rect = GetTrimmedRegionRect(kReferenceBubbleId);
        const float halfWidth = (rect.maxX - rect.minX) / 2.0f;
        // Without the reference picture loaded there is nothing to measure yet.
        if (!(halfWidth > 0.0f))
            return 1.0f;
        // Measured once and then kept, so a later SetPixelsPerUnit does not change it. A half
        // width of 14.5 gives 29 / 14.5 = 2. The fallback of 1 above is not stored, so measuring
        // is tried again on the next call.
        s_uiScale = kBubbleRadius / halfWidth;
    }
    return s_uiScale;
}

void TextureDrawer::SetPixelsPerUnit(float _pixelsPerUnit)
{
    s_pixelsPerUnit = _pixelsPerUnit;
}

float TextureDrawer::GetPixelsPerUnit()
{
    return s_pixelsPerUnit;
}

void TextureDrawer::SetAssetManager(AssetManager* _manager)
{
    s_assetManager = _manager;
}

AssetManager* TextureDrawer::GetAssetManager()
{
    // A manager that was set explicitly wins over the running application's; setting null goes
    // back to the latter.
    if (s_assetManager != nullptr)
        return s_assetManager;
    return Application::s_current != nullptr ? &Application::s_current->GetAssetManager() : nullptr;
}

TextureDrawer* CreateFlashLayerSprite(const FlashAnimationLayer& _layer)
{
    TextureDrawer* drawer = TextureDrawer::Create(_layer.graphicId, 2.0f, 0, 0, false);
    // Without a positive size in both directions the drawer keeps the size Create gave it.
    if (_layer.size.x > 0.0f && _layer.size.y > 0.0f)
        drawer->SetSize(_layer.size);
    return drawer;
}

} // namespace Kelvane::Engine
