#pragma once
#include "tools/content/ImageFiles.h"
#include "tools/content/RectPlacer.h"
#include "tools/content/TextureBlobs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Packs pictures into one RGBA atlas page: transparent borders are trimmed, pictures
// taller than wide are stored turned by 90 degrees clockwise (the picture's top
// row runs down the stored block's right column), and each picture goes into the
// best gap the ones before it left (RectPlacer). Nine-slice pictures (with borders)
// are kept whole and upright. The page is a power of two wide and tall, since
// drawers address it in 1/4,096 units of its size, and as tall as wide or half that,
// so that the drawers' edge insets, in those units, stay the part of a texel they
// were made for. Of the widths tried the one needing the fewest texels wins.
class AtlasPacker {
public:
    struct Borders {
        uint16_t left = 0;
        uint16_t right = 0;
        uint16_t top = 0;
        uint16_t bottom = 0;
        bool Any() const { return (left | right | top | bottom) != 0; }
    };
    struct Packed {
        // The whole page, its rows below the pictures clear.
        Image atlas;
        // The rows the pictures take, down to the lowest one and the padding below it.
        uint32_t rows = 0;
        // In the order the pictures were added.
        std::vector<uint32_t> ids;
        std::vector<RegionRecord> regions;
    };

    // Pictures of 3 channels are taken as opaque.
    void Add(uint32_t _id, const Image& _image) { Add(_id, _image, Borders()); }
    void Add(uint32_t _id, const Image& _image, const Borders& _borders);
    void SetRotation(bool _allowed) { m_rotation = _allowed; }
    // Transparent pixels kept between pictures and along the page's edges against filtering
    // bleed.
    void SetPadding(uint32_t _padding) { m_padding = _padding; }
    void SetMaxSize(uint32_t _size) { m_maxSize = _size; }

    // False with _error when the pictures do not fit the largest atlas.
    bool Pack(uint32_t _textureId, Packed& _out, std::string& _error) const;
    // The atlas as a texture blob and one region blob per picture.
    static void AddToPack(PackWriter& _pack, uint32_t _textureId, const Packed& _packed);

private:
    struct Picture {
        uint32_t id;
        Image image; // RGBA
        Borders borders;
    };
    struct Placement {
        uint32_t x;
        uint32_t y;
    };
    struct Layout {
        uint32_t width = 0;
        uint32_t rows = 0; // stored rows
        std::vector<Placement> places;
    };
    // The pictures placed on a page _width wide, their stored sizes as _regions give them;
    // false when they need more than _maxRows.
    bool Place(const std::vector<RegionRecord>& _regions, const std::vector<size_t>& _order, uint32_t _width,
               uint32_t _maxRows, RectPlacer::eRule _rule, Layout& _layout) const;
    // The layout needing the fewest texels of the orders, rules and widths tried; false when
    // none fits the largest page.
    bool ChooseLayout(const std::vector<RegionRecord>& _regions, uint32_t _widest, uint32_t _tallest,
                      Layout& _best) const;

    std::vector<Picture> m_pictures;
    bool m_rotation = true;
    uint32_t m_padding = 1;
    uint32_t m_maxSize = 4096;
};

} // namespace Kelvane::Tools
