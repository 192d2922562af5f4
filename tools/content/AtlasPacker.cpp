#include "tools/content/AtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace Kelvane::Tools {

namespace {

Image ToRgba(const Image& _image)
{
    if (_image.channels == 4)
        return _image;
    Image rgba(_image.width, _image.height, 4);
    for (uint32_t y = 0; y < _image.height; ++y) {
        for (uint32_t x = 0; x < _image.width; ++x) {
            const uint8_t* in = _image.At(x, y);
            uint8_t* out = rgba.At(x, y);
            const bool grey = _image.channels < 3;
            out[0] = in[0];
            out[1] = grey ? in[0] : in[1];
            out[2] = grey ? in[0] : in[2];
            out[3] = _image.channels == 2 ? in[1] : 255;
        }
    }
    return rgba;
}

// The smallest box holding every pixel with alpha; one pixel when there is none.
void TrimBox(const Image& _image, uint32_t& _x0, uint32_t& _y0, uint32_t& _x1, uint32_t& _y1)
{
    _x0 = _image.width;
    _y0 = _image.height;
    _x1 = 0;
    _y1 = 0;
    // Each row from both ends to its first pixel with alpha: a clear row is read once, others
    // only up to their edges.
    const size_t step = _image.channels;
    for (uint32_t y = 0; y < _image.height; ++y) {
        const uint8_t* alpha = _image.At(0, y) + 3;
        uint32_t first = 0;
        while (first < _image.width && alpha[first * step] == 0)
            ++first;
        if (first == _image.width)
            continue;
        uint32_t last = _image.width;
        while (alpha[(last - 1) * step] == 0)
            --last;
        _x0 = std::min(_x0, first);
        _y0 = std::min(_y0, y);
        _x1 = std::max(_x1, last);
        _y1 = y + 1;
    }
    if (_x1 == 0) {
        _x0 = _y0 = 0;
        _x1 = _y1 = 1;
    }
}

uint32_t StoredWidth(const RegionRecord& _r) { return _r.rotated ? _r.height : _r.width; }
uint32_t StoredHeight(const RegionRecord& _r) { return _r.rotated ? _r.width : _r.height; }

} // namespace

void AtlasPacker::Add(uint32_t _id, const Image& _image, const Borders& _borders)
{
    m_pictures.push_back({_id, ToRgba(_image), _borders});
}

bool AtlasPacker::Place(const std::vector<RegionRecord>& _regions, const std::vector<size_t>& _order,
                        uint32_t _width, uint32_t _height, std::vector<Placement>& _places) const
{
    uint32_t shelfX = 0;
    uint32_t shelfY = 0;
    uint32_t shelfHeight = 0;
    for (size_t index : _order) {
        const uint32_t w = StoredWidth(_regions[index]);
        const uint32_t h = StoredHeight(_regions[index]);
        if (shelfX + w > _width) {
            shelfY += shelfHeight + m_padding;
            shelfX = 0;
            shelfHeight = 0;
        }
        if (w > _width || shelfY + h > _height)
            return false;
        _places[index] = {shelfX, shelfY};
        shelfX += w + m_padding;
        shelfHeight = std::max(shelfHeight, h);
    }
    return true;
}

bool AtlasPacker::Pack(uint32_t _textureId, Packed& _out, std::string& _error) const
{
    std::vector<RegionRecord> regions(m_pictures.size());
    uint64_t area = 0;
    uint32_t widest = 1;
    uint32_t tallest = 1;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const Picture& picture = m_pictures[i];
        if (picture.image.width == 0 || picture.image.height == 0 || picture.image.width > 0xFFFF
            || picture.image.height > 0xFFFF) {
            _error = "picture " + std::to_string(picture.id) + " has no size or is too large";
            return false;
        }
        uint32_t x0 = 0, y0 = 0, x1 = picture.image.width, y1 = picture.image.height;
        if (!picture.borders.Any())
            TrimBox(picture.image, x0, y0, x1, y1);
        RegionRecord& r = regions[i];
        r.textureId = _textureId;
        r.sourceWidth = uint16_t(picture.image.width);
        r.sourceHeight = uint16_t(picture.image.height);
        r.offsetX = uint16_t(x0);
        r.offsetY = uint16_t(y0);
        r.width = uint16_t(x1 - x0);
        r.height = uint16_t(y1 - y0);
        r.borderLeft = picture.borders.left;
        r.borderRight = picture.borders.right;
        r.borderTop = picture.borders.top;
        r.borderBottom = picture.borders.bottom;
        r.rotated = m_rotation && !picture.borders.Any() && r.height > r.width;
        area += uint64_t(StoredWidth(r) + m_padding) * (StoredHeight(r) + m_padding);
        widest = std::max(widest, StoredWidth(r));
        tallest = std::max(tallest, StoredHeight(r));
    }
    std::vector<size_t> order(regions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return StoredHeight(regions[a]) > StoredHeight(regions[b]); });

    uint32_t width = 1;
    uint32_t height = 1;
    while (width < widest || uint64_t(width) * width < area)
        width *= 2;
    while (height < tallest)
        height *= 2;
    height = std::max(height, width / 2);
    std::vector<Placement> places(regions.size());
    while (width > m_maxSize || height > m_maxSize || !Place(regions, order, width, height, places)) {
        if (width > m_maxSize || height > m_maxSize) {
            _error = "pictures do not fit an atlas of " + std::to_string(m_maxSize) + " pixels";
            return false;
        }
        if (height < width)
            height *= 2;
        else
            width *= 2;
    }

    _out.atlas = Image(width, height, 4);
    _out.ids.clear();
    _out.regions.clear();
    for (size_t i = 0; i < regions.size(); ++i) {
        RegionRecord& r = regions[i];
        r.x = uint16_t(places[i].x);
        r.y = uint16_t(places[i].y);
        const Image& source = m_pictures[i].image;
        for (uint32_t py = 0; py < r.height; ++py) {
            for (uint32_t px = 0; px < r.width; ++px) {
                // Turned clockwise: picture (px, py) lands at column height - 1 - py, row px.
                const uint32_t ax = r.x + (r.rotated ? r.height - 1 - py : px);
                const uint32_t ay = r.y + (r.rotated ? px : py);
                std::memcpy(_out.atlas.At(ax, ay), source.At(r.offsetX + px, r.offsetY + py), 4);
            }
        }
        _out.ids.push_back(m_pictures[i].id);
        _out.regions.push_back(r);
    }
    return true;
}

void AtlasPacker::AddToPack(PackWriter& _pack, uint32_t _textureId, const Packed& _packed)
{
    _pack.AddBlob(_textureId, kTextureTag, MakeTexturePayload(_packed.atlas));
    for (size_t i = 0; i < _packed.ids.size(); ++i)
        _pack.AddBlob(_packed.ids[i], kRegionTag, MakeRegionPayload(_packed.regions[i]));
}

} // namespace Kelvane::Tools
