/*
 * Loads the record of one atlas picture, checks it and finds its texture on demand. LoadFromBlob
 * judges the record by itself, without the atlas; whether the picture fits the real atlas is
 * settled in GetTexture, once the texture can be had. RowsReachedIn scans a pack's records with
 * the same field reader but keeps none of them.
 */
#include "engine/Graphics/TextureRegion.h"

#include "engine/Core/Log.h"
#include "engine/Graphics/Texture.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"

#include <algorithm>
#include <cstdio>

namespace Kelvane::Engine {

namespace {

void LogRegion(const TextureRegion& _region, const char* _what)
{
    char line[256];
    std::snprintf(line, sizeof(line),
                  "texture region of texture 0x%X at (%u, %u) %ux%u: %s", _region.m_textureId, _region.m_x,
                  _region.m_y, _region.m_width, _region.m_height, _what);
    LogError(line);
}

} // namespace

void TextureRegion::ReadFields(Blob& _blob)
{
    // The order is the record's layout: 4 bytes, then 12 times 2, then 1 make the 29 of
    // kRecordSize.
    _blob.ReadU32(m_textureId);
    uint16_t* const fields[12] = {&m_x,       &m_y,      &m_sourceWidth, &m_sourceHeight,
                                  &m_offsetX, &m_offsetY, &m_width,      &m_height,
                                  &m_borderLeft, &m_borderRight, &m_borderTop, &m_borderBottom};
    for (uint16_t* field : fields)
        _blob.ReadU16(*field);
    _blob.ReadBool(m_rotated);
}

uint32_t TextureRegion::RowsReachedIn(const PackInMemory& _pack, uint32_t _textureId)
{
    // A region at y 100, 30 wide and 50 high, reaches row 150, or row 130 when stored rotated,
    // since its width then runs downwards.
    uint32_t rows = 0;
    _pack.ForEachBlob([&](uint32_t /*_id*/, const uint8_t* _blob, uint32_t _size) {
        if (PackInMemory::LoadU32(_blob) != kTypeTag)
            return;
        // A record the region itself refuses may only reach further down, which costs rows, never pictures.
        Blob blob(_blob, _size);
        // ReadFields rather than LoadFromBlob: a scan needs no border scaling and should log
        // nothing about records it merely passes over.
        TextureRegion region;
        region.ReadFields(blob);
        if (!blob.HasOverrun() && region.m_textureId == _textureId)
            rows = std::max<uint32_t>(rows, uint32_t(region.m_y) + (region.m_rotated ? region.m_width : region.m_height));
    });
    return rows;
}

bool TextureRegion::LoadFromBlob(Blob& _blob)
{
    ReadFields(_blob);
    // The sums are formed wider than 16 bits, so they cannot wrap before the comparison: x 65530
    // with width 10 gives 65540 and is refused. That last check also keeps GetTexelRight and
    // GetTexelBottom, which return 16 bits, exact for a loaded region.
    const char* wrong = nullptr;
    if (_blob.HasOverrun())
        wrong = "record cut short";
    else if (m_width == 0 || m_height == 0 || m_sourceWidth == 0 || m_sourceHeight == 0)
        wrong = "empty picture";
    else if (m_offsetX + m_width > m_sourceWidth || m_offsetY + m_height > m_sourceHeight)
        wrong = "kept part lies outside the untrimmed picture";
    else if (m_borderLeft + m_borderRight > m_width || m_borderTop + m_borderBottom > m_height)
        wrong = "borders wider than the picture";
    else if (uint32_t(m_x) + (m_rotated ? m_height : m_width) > 0xFFFF
             || uint32_t(m_y) + (m_rotated ? m_width : m_height) > 0xFFFF)
        wrong = "picture beyond the largest atlas";
    if (wrong != nullptr) {
        LogRegion(*this, wrong);
        return false;
    }
    ScaleBorders(AssetManager::GetContentScale());
    return true;
}

void TextureRegion::ScaleBorders(float _contentScale)
{
    // A content scale of 0 counts as 1. The casts below cut the fraction off: a border of 5 at
    // scale 0.5 becomes 2.
    const float scale = _contentScale == 0.0f ? 1.0f : _contentScale;
    m_scaledBorderLeft = uint16_t(float(m_borderLeft) * scale);
    m_scaledBorderRight = uint16_t(float(m_borderRight) * scale);
    m_scaledBorderTop = uint16_t(float(m_borderTop) * scale);
    m_scaledBorderBottom = uint16_t(float(m_borderBottom) * scale);
}

void TextureRegion::CornerUVs(float _left, float _top, float _right, float _bottom, Vec2* _uvs) const
{
    // The stored picture is turned clockwise: its top left corner lies at the rectangle's top
    // right, and its top right corner at the bottom right.
    if (m_rotated) {
        _uvs[0] = Vec2(_right, _top);
        _uvs[1] = Vec2(_right, _bottom);
        _uvs[2] = Vec2(_left, _top);
        _uvs[3] = Vec2(_left, _bottom);
    } else {
        _uvs[0] = Vec2(_left, _top);
        _uvs[1] = Vec2(_right, _top);
        _uvs[2] = Vec2(_left, _bottom);
        _uvs[3] = Vec2(_right, _bottom);
    }
}

Texture* TextureRegion::GetTexture()
{
    if (m_pTexture != nullptr || m_outside || m_pManager == nullptr)
        return m_outside ? nullptr : m_pTexture;
    Object* object = m_pManager->GetAsset(m_textureId);
    // Nothing is remembered on this path, so a later call asks the manager again and can find an
    // atlas loaded in the meantime.
    if (!IsInstanceOf<Texture>(object))
        return nullptr;
    auto* texture = static_cast<Texture*>(object);
    const TextureInfo& info = texture->GetInfo();
    if (GetTexelRight() > info.GetWidth() || GetTexelBottom() > info.GetHeight()) {
        // Nothing in this class clears the flag, so later calls return null at the top without a
        // second lookup or log line.
        m_outside = true;
        LogRegion(*this, "picture lies outside its atlas");
        return nullptr;
    }
    m_pTexture = texture;
    return m_pTexture;
}

} // namespace Kelvane::Engine
