#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/Vector.h"
#include "engine/Serialisation/PackInMemory.h"
#include "engine/Serialisation/Packfile.h"

#include <cstdint>

namespace Kelvane::Engine {

class AssetManager;
class Blob;
class Texture;

// One picture inside an atlas texture: where it lies, its size before the packer
// trimmed its transparent borders, whether it is stored turned by 90 degrees,
// and the fixed borders of a nine-slice picture. Sizes are atlas pixels.
class TextureRegion : public Object {
    KELVANE_CLASS(TextureRegion, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('T', 'x', 'R', 'g');
    // textureId, twelve 16-bit values and the rotated byte.
    static constexpr uint32_t kRecordSize = 29;

    // The texture is looked up in _manager when first asked for.
    explicit TextureRegion(const AssetManager* _manager = nullptr) : m_pManager(_manager) {}

    // False (logged) when the record is cut short or contradicts itself: an empty
    // picture, a kept part outside the untrimmed picture, borders wider than it.
    virtual bool LoadFromBlob(Blob& _blob);
    // The texel rows from the top that the pack's regions of texture _textureId reach (the
    // lowest stored bottom); 0 when none of its regions is in the pack.
    static uint32_t RowsReachedIn(const PackInMemory& _pack, uint32_t _textureId);
    // Regions are written by the pack writer tool, never by the engine.
    virtual void Serialise() {}
    virtual uint32_t GetTypeTag() const { return kTypeTag; }

    // The atlas, looked up once and cached; null while its id is not loaded or
    // when the picture does not lie inside it (logged once).
    Texture* GetTexture();
    bool IsOutsideTexture() const { return m_outside; }

    // The stored picture's rectangle in the atlas: a rotated picture occupies
    // height columns and width rows.
    uint16_t GetTexelRight() const { return uint16_t(m_x + (m_rotated ? m_height : m_width)); }
    uint16_t GetTexelBottom() const { return uint16_t(m_y + (m_rotated ? m_width : m_height)); }
    bool HasBorders() const { return (m_borderLeft | m_borderRight | m_borderTop | m_borderBottom) != 0; }
    // The texture coordinates of the picture's corners (top left, top right,
    // bottom left, bottom right) from the stored rectangle's edges, turned back
    // by 90 degrees when the picture is stored rotated.
    void CornerUVs(float _left, float _top, float _right, float _bottom, Vec2* _uvs) const;

    uint32_t m_textureId = 0;
    uint16_t m_x = 0;
    uint16_t m_y = 0;
    uint16_t m_sourceWidth = 0;
    uint16_t m_sourceHeight = 0;
    uint16_t m_offsetX = 0;
    uint16_t m_offsetY = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_borderLeft = 0;
    uint16_t m_borderRight = 0;
    uint16_t m_borderTop = 0;
    uint16_t m_borderBottom = 0;
    uint16_t m_scaledBorderLeft = 0;
    uint16_t m_scaledBorderRight = 0;
    uint16_t m_scaledBorderTop = 0;
    uint16_t m_scaledBorderBottom = 0;
    bool m_rotated = false;

    // Scaled borders = borders times the pack's content scale, truncated.
    void ScaleBorders(float _contentScale);

private:
    // The record's fields, unchecked.
    void ReadFields(Blob& _blob);

    Texture* m_pTexture = nullptr;
    const AssetManager* m_pManager;
    bool m_outside = false;
};

} // namespace Kelvane::Engine
