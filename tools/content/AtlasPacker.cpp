/*
 * Turns a list of pictures into one atlas page and the region records that find them on it. Add
 * converts each picture to RGBA and keeps it; Pack trims, decides on turning, has ChooseLayout try
 * page widths through Place, and then copies the pixels. AddToPack writes the result out as blobs.
 * Pack changes nothing in the packer, so it can run again after more pictures or other settings;
 * rotation, padding and size limit count as they stand when it is called.
 */
#include "tools/content/AtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace Kelvane::Tools {

namespace {

// One channel is grey, two are grey and alpha, three are opaque colour. A grey and alpha pixel
// (90, 128) becomes (90, 90, 90, 128). Later steps read alpha at byte 3 and copy four bytes per
// pixel, so they depend on this conversion.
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
    // The box starts inside out, so the first row with alpha sets it through min and max. Its
    // right and bottom edges are exclusive.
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
        // This scan needs no bound of its own: the row is known to hold a pixel with alpha, and
        // the scan stops there at the latest.
        uint32_t last = _image.width;
        while (alpha[(last - 1) * step] == 0)
            --last;
        _x0 = std::min(_x0, first);
        _y0 = std::min(_y0, y);
        _x1 = std::max(_x1, last);
        _y1 = y + 1;
    }
    // The right edge is still 0 only when no row had alpha. One clear pixel then stands in, so
    // that the region has a size; Pack has already refused pictures without any pixel.
    if (_x1 == 0) {
        _x0 = _y0 = 0;
        _x1 = _y1 = 1;
    }
}

// The size a picture takes on the page: a 20x50 region stored turned is 50 wide and 20 high.
uint32_t StoredWidth(const RegionRecord& _r) { return _r.rotated ? _r.height : _r.width; }
uint32_t StoredHeight(const RegionRecord& _r) { return _r.rotated ? _r.width : _r.height; }

} // namespace

void AtlasPacker::Add(uint32_t _id, const Image& _image, const Borders& _borders)
{
    m_pictures.push_back({_id, ToRgba(_image), _borders});
}

bool AtlasPacker::Place(const std::vector<RegionRecord>& _regions, const std::vector<size_t>& _order, uint32_t _width,
                        uint32_t _maxRows, RectPlacer::eRule _rule, Layout& _layout) const
{
    // Each picture takes a box of its stored size and the padding after it; the page's own
    // padding runs along its top and left edges, and the boxes fill the rest.
    const uint32_t padding = m_padding;
    // The sizes are unsigned, so the subtractions below would wrap round to huge values.
    if (_width <= padding || _maxRows <= padding)
        return false;
    RectPlacer placer(_width - padding, _maxRows - padding, _rule);
    _layout.width = _width;
    _layout.places.assign(_regions.size(), {0, 0});
    for (size_t index : _order) {
        uint32_t x = 0;
        uint32_t y = 0;
        if (!placer.Insert(StoredWidth(_regions[index]) + padding, StoredHeight(_regions[index]) + padding, x, y))
            return false;
        // Stored under the picture's own index, not its turn in the order, so that places and
        // regions stay parallel.
        _layout.places[index] = {padding + x, padding + y};
    }
    // The used height already includes the padding below the pictures: one of 10 rows with padding
    // 1 gives 1 + 11 = 12. The minimum of 1 keeps 0 free to mean that no layout was found.
    _layout.rows = std::max(1u, padding + placer.GetUsedHeight());
    return true;
}

// Every power-of-two width that holds the widest picture, the page no taller than wide, while a
// page that wide could still need fewer texels than the best found (it needs at least the
// tallest picture's rows). A wider page is taken only for a sixteenth fewer texels: the
// drawers' edge insets count in 1/4,096 of the width, and grow in texels with it.
bool AtlasPacker::ChooseLayout(const std::vector<RegionRecord>& _regions, uint32_t _widest, uint32_t _tallest,
                               Layout& _best) const
{
    // Sorts indexes from the largest key down. The stable sort leaves equal keys in the order of
    // adding, so the same input gives the same page.
    const auto byKey = [&](auto _key) {
        std::vector<size_t> order(_regions.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return _key(a) > _key(b); });
        return order;
    };
    const std::vector<size_t> orders[] = {
        byKey([&](size_t i) { return uint64_t(StoredHeight(_regions[i])); }),
        byKey([&](size_t i) { return uint64_t(StoredWidth(_regions[i])) * StoredHeight(_regions[i]); }),
        byKey([&](size_t i) { return uint64_t(std::max(StoredWidth(_regions[i]), StoredHeight(_regions[i]))); }),
    };
    uint64_t bestTexels = 0;
    uint32_t width = 1;
    // The smallest power of two that fits the widest picture with padding on both sides: 100 with
    // padding 1 needs 102, so 128.
    while (width < _widest + 2 * m_padding)
        width *= 2;
    for (; width <= m_maxSize; width *= 2) {
        // Fewest texels this width could need. With a best of 16,384, width 256 and a tallest
        // picture of 60 at padding 1 give 256 * 62 = 15,872, or 16,864 with the sixteenth, so the
        // search ends. The floor doubles with the width, so wider pages could not pass either.
        const uint64_t floor = uint64_t(width) * (_tallest + 2 * m_padding);
        if (_best.rows != 0 && floor + floor / 16 >= bestTexels)
            break;
        Layout narrowest;
        for (const std::vector<size_t>& order : orders) {
            for (RectPlacer::eRule rule : {RectPlacer::eRule::BottomLeft, RectPlacer::eRule::BestShortSide}) {
                Layout layout;
                if (Place(_regions, order, width, std::min(width, m_maxSize), rule, layout)
                    && (narrowest.rows == 0 || layout.rows < narrowest.rows))
                    narrowest = std::move(layout);
            }
        }
        const uint64_t texels = uint64_t(width) * narrowest.rows;
        // Say the best is 128 * 120 = 15,360 texels. A page of 256 with 57 rows has 14,592, but
        // 15,504 with the sixteenth added, and is turned down; with 56 rows it comes to 15,232 and
        // wins.
        if (narrowest.rows != 0 && (_best.rows == 0 || texels + texels / 16 < bestTexels)) {
            bestTexels = texels;
            _best = std::move(narrowest);
        }
    }
    return _best.rows != 0;
}

bool AtlasPacker::Pack(uint32_t _textureId, Packed& _out, std::string& _error) const
{
    std::vector<RegionRecord> regions(m_pictures.size());
    uint32_t widest = 1;
    uint32_t tallest = 1;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const Picture& picture = m_pictures[i];
        // Region records hold sizes in 16 bits, so a larger picture would be cut off by the casts
        // below.
        if (picture.image.width == 0 || picture.image.height == 0 || picture.image.width > 0xFFFF
            || picture.image.height > 0xFFFF) {
            _error = "picture " + std::to_string(picture.id) + " has no size or is too large";
            return false;
        }
        uint32_t x0 = 0, y0 = 0, x1 = picture.image.width, y1 = picture.image.height;
        // Borders are measured from the picture's edges, and trimming would move those edges.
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
        // Decided on the trimmed size, so a wide picture with a tall drawing in it is turned too.
        // A square one stays upright.
        r.rotated = m_rotation && !picture.borders.Any() && r.height > r.width;
        widest = std::max(widest, StoredWidth(r));
        tallest = std::max(tallest, StoredHeight(r));
    }
    Layout best;
    if (!ChooseLayout(regions, widest, tallest, best)) {
        _error = "pictures do not fit an atlas of " + std::to_string(m_maxSize) + " pixels";
        return false;
    }

    // Starts at half the width and doubles until the rows fit. Width 256 with 100 rows gives 128,
    // with 130 rows 256. Place was limited to as many rows as the page is wide, so one doubling is
    // enough.
    uint32_t height = std::max(1u, best.width / 2);
    while (height < best.rows)
        height *= 2;
    // The output is first touched here, so a failed Pack leaves the caller's earlier result as it
    // was.
    _out.atlas = Image(best.width, height, 4);
    _out.rows = best.rows;
    _out.ids.clear();
    _out.regions.clear();
    for (size_t i = 0; i < regions.size(); ++i) {
        RegionRecord& r = regions[i];
        r.x = uint16_t(best.places[i].x);
        r.y = uint16_t(best.places[i].y);
        const Image& source = m_pictures[i].image;
        // Reads start at the trim offset in the source. For a turned region 2 wide and 3 high,
        // picture pixel (0, 0) goes to column 2, row 0 of the block, and (1, 2) to column 0, row
        // 1.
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

// The texture id has to be the one given to Pack, since the region records already carry that id
// and would otherwise point at another texture.
void AtlasPacker::AddToPack(PackWriter& _pack, uint32_t _textureId, const Packed& _packed)
{
    _pack.AddBlob(_textureId, kTextureTag, MakeTexturePayload(_packed.atlas));
    for (size_t i = 0; i < _packed.ids.size(); ++i)
        _pack.AddBlob(_packed.ids[i], kRegionTag, MakeRegionPayload(_packed.regions[i]));
}

} // namespace Kelvane::Tools
