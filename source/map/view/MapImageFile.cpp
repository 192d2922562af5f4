/*
 * Draws one map tile's picture as a textured quad, borrowing the texture from the tile streamer.
 * SetTileNumber picks the tile and asks for its texture; if that is not there yet, Draw asks again
 * on every frame until it is. The streamer's eviction signal makes the node forget the tile before
 * its texture pointer can go stale, after which it stays blank until a tile number is set again.
 */
#include "source/map/view/MapImageFile.h"

#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/game/TileManager.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kBlendMode = 5;
constexpr float kInset = 1.0f / 8192.0f;
// Inset so that the texture's edge texels are never sampled.
const Engine::Vec2 kTileUVs[4] = {Engine::Vec2(kInset, kInset), Engine::Vec2(1.0f - kInset, kInset), Engine::Vec2(kInset, 1.0f - kInset),
                          Engine::Vec2(1.0f - kInset, 1.0f - kInset)};

} // namespace

MapImageFile::MapImageFile(TileManager* _streamer)
    : m_screenRect{0.0f, 0.0f, float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())}
    , m_streamer(_streamer)
{
    for (Engine::Colour& colour : m_vertexColours)
        colour = Engine::Colour::White();
    m_streamer->m_tileEvicted.Connect({this, &MapImageFile::OnTextureReleased});
}

MapImageFile::~MapImageFile()
{
    // The streamer outlives the node, so a connection left in place would call into a destroyed
    // object.
    m_streamer->m_tileEvicted.Disconnect({this, &MapImageFile::OnTextureReleased});
}

void MapImageFile::SetTileNumber(int32_t _tileNumber)
{
    m_tileNumber = _tileNumber;
    m_texture = m_streamer->GetTexture(_tileNumber);
}

void MapImageFile::ClearTile()
{
    m_tileNumber = -1;
    m_texture = nullptr;
}

void MapImageFile::OnTextureReleased(int32_t _tileNumber)
{
    // The signal reports evictions of other tiles too, and those must not blank this one.
    if (_tileNumber == m_tileNumber)
        ClearTile();
}

void MapImageFile::Draw()
{
    if (m_tileNumber < 0)
        return;
    const auto* extents = dynamic_cast<const Engine::RectangularExtents*>(GetExtents());
    if (extents == nullptr)
        return;
    if (m_texture == nullptr)
        m_texture = m_streamer->GetTexture(m_tileNumber);
    if (m_texture == nullptr)
        return;
    const Engine::Rect& r = extents->GetRect();
    // Written as a negated comparison so that NaN extents are refused along with empty ones.
    if (!(r.maxX - r.minX > 0.0f) || !(r.maxY - r.minY > 0.0f))
        return;
    const Engine::Mtx44& m = GetWorldTransform();
    const Engine::Vec2 corners[4] = {m.TransformPoint(Engine::Vec2(r.minX, r.minY)), m.TransformPoint(Engine::Vec2(r.maxX, r.minY)),
                             m.TransformPoint(Engine::Vec2(r.minX, r.maxY)), m.TransformPoint(Engine::Vec2(r.maxX, r.maxY))};
    if (m_cullingEnabled) {
        const Engine::Vec2& a = corners[0];
        const Engine::Vec2& b = corners[3];
        if (std::min(a.x, b.x) > m_screenRect[2] || std::min(a.y, b.y) > m_screenRect[3]
            || std::max(a.x, b.x) < m_screenRect[0] || std::max(a.y, b.y) < m_screenRect[1])
            return;
    }
    // Vertex alphas are rewritten only when the draw alpha changes; the fraction is cut off, so
    // 0.5 gives 127.
    if (s_drawAlpha != m_cachedAlpha) {
        m_cachedAlpha = s_drawAlpha;
        for (Engine::Colour& colour : m_vertexColours)
            colour.a = uint8_t(int32_t(m_cachedAlpha * 255.0f));
    }
    Engine::DrawCall::AddQuad(m_texture->GetMaterial(kBlendMode), m[11], m_vertexColours, kTileUVs, corners);
}

} // namespace Kelvane::Fizzgrove
