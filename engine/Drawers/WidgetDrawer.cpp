/*
 * Cuts a bordered region into nine quads and queues them as one draw call. Draw picks the path: a
 * plain coloured quad when the region is not found, the base class's textured quad when it has no
 * borders, and DrawNineSlice otherwise. DrawNineSlice lays out four edges per axis, snaps them to
 * pixels through the world transform and pairs them with atlas coordinates. The slices have their
 * own colour array, which the colour setters keep in step with the quad's.
 */
#include "engine/Drawers/WidgetDrawer.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/NodeTransform.h"

namespace Kelvane::Engine {

namespace {

// Edges of one axis: outer, inner, inner, outer. A frame drawn smaller than its two
// borders shares its length between them, so the slices never fold over each other.
void FitBorders(float (&_edges)[4])
{
    const float left = _edges[1] - _edges[0];
    const float right = _edges[3] - _edges[2];
    if (_edges[1] <= _edges[2] || left + right <= 0.0f)
        return;
    // Both inner edges meet at one point, leaving the middle slice no length. Borders of 6 and 2
    // in a length of 4 meet at 4 * 6 / 8 = 3.
    _edges[1] = _edges[2] = _edges[0] + (_edges[3] - _edges[0]) * left / (left + right);
}

} // namespace

WidgetDrawer::WidgetDrawer(uint32_t _regionId, const Rect& _rect, int16_t _edgeInsetX, int16_t _edgeInsetY,
                           float _cullX, float _cullY, float _cullWidth, float _cullHeight)
    : TextureDrawer(_regionId, _rect, _edgeInsetX, _edgeInsetY, _cullX, _cullY, _cullWidth, _cullHeight)
{
    for (Colour& colour : m_sliceColours)
        colour = m_colours[0];
}

void WidgetDrawer::SetColour(const Colour& _colour)
{
    TextureDrawer::SetColour(_colour);
    for (Colour& colour : m_sliceColours)
        colour = _colour;
}

void WidgetDrawer::SetColourAlpha(float _alpha)
{
    TextureDrawer::SetColourAlpha(_alpha);
    for (Colour& colour : m_sliceColours)
        colour = m_colours[0];
}

void WidgetDrawer::Draw()
{
    FollowDrawAlpha();
    if (!HasArea())
        return;
    const TextureRegion* region = GetRegion();
    if (region == nullptr) {
        ColouredQuad::Draw();
        return;
    }
    if (!region->HasBorders()) {
        TextureDrawer::Draw();
        return;
    }
    if (Texture* texture = GetDrawTexture())
        DrawNineSlice(texture);
}

void WidgetDrawer::DrawNineSlice(Texture* _texture)
{
    // Draw calls this only after GetRegion has returned a region, so the pointer is used without a
    // test.
    const TextureRegion& r = *m_pRegion;
    float xs[4];
    float ys[4];
    // The rectangle stands for the untrimmed picture, so the trimmed margins come off each side: a
    // source width of 16 with offset 2 and width 12 loses 2 at the left and 2 at the right.
    // Margins and borders are not scaled with the rectangle, which is what keeps the corners'
    // size.
    xs[0] = m_x0 + float(r.m_offsetX) - float(m_outsetLeft);
    xs[3] = m_x1 - float(r.m_sourceWidth - (r.m_offsetX + r.m_width)) + float(m_outsetRight);
    xs[1] = xs[0] + float(r.m_scaledBorderLeft);
    xs[2] = xs[3] - float(r.m_scaledBorderRight);
    ys[0] = m_y0 + float(r.m_offsetY) - float(m_outsetTop);
    ys[3] = m_y1 - float(r.m_sourceHeight - (r.m_offsetY + r.m_height)) + float(m_outsetBottom);
    ys[1] = ys[0] + float(r.m_scaledBorderTop);
    ys[2] = ys[3] - float(r.m_scaledBorderBottom);
    FitBorders(xs);
    FitBorders(ys);

    // Whole-pixel grid: with a rotation of its own every point is placed; with
    // scale and translation only, four points give the columns and rows.
    const Mtx44& m = GetWorldTransform();
    Vec2 grid[4][4];
    const NodeTransform* transform = GetTransform();
    if (transform != nullptr && (transform->GetFlags() & NodeTransform::kRotation) != 0) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                const Vec2 p = m.TransformPoint(Vec2(xs[i], ys[j]));
                grid[j][i] = Vec2(float(int32_t(p.x)), float(int32_t(p.y)));
            }
        }
    } else {
        float columns[4];
        float rows[4];
        for (int k = 0; k < 4; ++k) {
            const Vec2 p = m.TransformPoint(Vec2(xs[k], ys[k]));
            // The cast truncates towards zero, so 4.7 becomes 4. Neighbouring slices read the same
            // grid entry and therefore share an edge exactly.
            columns[k] = float(int32_t(p.x));
            rows[k] = float(int32_t(p.y));
        }
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i)
                grid[j][i] = Vec2(columns[i], rows[j]);
        }
    }

    const int32_t sx = _texture->GetUVShiftX();
    const int32_t sy = _texture->GetUVShiftY();
    const float unitsX = _texture->GetUVUnitsX();
    const float unitsY = _texture->GetUVUnitsY();
    // Atlas edges use the unscaled borders, unlike the positions above. When FitBorders shortens a
    // border, its whole picture is squeezed in, not cut off.
    const int32_t us[4] = {m_texelLeft, m_texelLeft + r.m_borderLeft, m_texelRight - r.m_borderRight, m_texelRight};
    const int32_t vs[4] = {m_texelTop, m_texelTop + r.m_borderTop, m_texelBottom - r.m_borderBottom, m_texelBottom};

    DrawCall* call = DrawCall::Add();
    call->Init(_texture->GetMaterial(m_materialIndex), DrawCall::kPrimitiveQuads, m[11]);
    Vec2* positions = call->AllocPositions(kSliceVertices);
    Vec2* uvs = positions != nullptr ? call->AllocUVs(kSliceVertices) : nullptr;
    // The call is already in the queue, so it is taken out again when either array cannot be had.
    if (uvs == nullptr) {
        DrawCall::RemoveLast();
        return;
    }
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            for (const auto& c : corners) {
                positions[n] = grid[c[1]][c[0]];
                uvs[n] = Vec2(float(us[c[0]] << sx) / unitsX, float(vs[c[1]] << sy) / unitsY);
                ++n;
            }
        }
    }
    // The call refers to this array without copying it, so the drawer must live until the queue is
    // flushed.
    call->colours = m_sliceColours;
    call->SetIndices(DrawCall::GetQuadIndices(), kSliceVertices);
}

} // namespace Kelvane::Engine
