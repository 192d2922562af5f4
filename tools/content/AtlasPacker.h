#pragma once
#include "tools/content/ImageFiles.h"
#include "tools/content/TextureBlobs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Packs pictures into one RGBA atlas: transparent borders are trimmed, pictures
// taller than wide are stored turned by 90 degrees clockwise (the picture's top
// row runs down the stored block's right column), and shelves are filled from
// the tallest picture down. Nine-slice pictures (with borders) are kept whole
// and upright. The atlas is the smallest power-of-two size that holds them.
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
        Image atlas;
        // In the order the pictures were added.
        std::vector<uint32_t> ids;
        std::vector<RegionRecord> regions;
    };

    // Pictures of 3 channels are taken as opaque.
    void Add(uint32_t _id, const Image& _image) { Add(_id, _image, Borders()); }
    void Add(uint32_t _id, const Image& _image, const Borders& _borders);
    void SetRotation(bool _allowed) { m_rotation = _allowed; }
    // Transparent pixels kept between pictures against filtering bleed.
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
    bool Place(const std::vector<RegionRecord>& _regions, const std::vector<size_t>& _order, uint32_t _width,
               uint32_t _height, std::vector<Placement>& _places) const;

    std::vector<Picture> m_pictures;
    bool m_rotation = true;
    uint32_t m_padding = 1;
    uint32_t m_maxSize = 4096;
};

} // namespace Kelvane::Tools
