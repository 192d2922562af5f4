/*
 * Checks the atlas packer by its results: pictures are drawn in code, packed, and the returned
 * regions and page are compared with the sources. BlockPicture makes pixels that reveal their own
 * position, and AtlasPixel undoes a region's placement and turn, so a misplaced or wrongly turned
 * picture shows up as a pixel mismatch. Other cases cover padding, gap filling, the rotation rule,
 * nine-slice pictures and the size limit. The last test pins the byte layout of the region and
 * texture file payloads.
 */
#include "tools/content/AtlasPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Kelvane::Tools {
namespace {

// A picture of w x h with a solid block at (bx, by) of bw x bh, each pixel
// coloured by its position inside the picture, transparent around it.
Image BlockPicture(uint32_t _w, uint32_t _h, uint32_t _bx, uint32_t _by, uint32_t _bw, uint32_t _bh)
{
    Image image(_w, _h, 4);
    for (uint32_t y = _by; y < _by + _bh; ++y) {
        for (uint32_t x = _bx; x < _bx + _bw; ++x) {
            // 7 and 11 are odd, so their multiples modulo 256 repeat only after 256 steps: within
            // pictures this small no two block pixels share both red and green.
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 11);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return image;
}

// The picture pixel (px, py) of the kept part, read back from the atlas the way
// the engine's drawers map a rotated region.
const uint8_t* AtlasPixel(const AtlasPacker::Packed& _packed, const RegionRecord& _r, uint32_t _px, uint32_t _py)
{
    // A turned picture lies a quarter turn clockwise. For a kept part of 10 x 40, pixel (0, 0)
    // lands at (39, 0) from the region's corner and (0, 39) lands at (0, 0), so it fills 40
    // columns and 10 rows.
    const uint32_t ax = _r.x + (_r.rotated ? _r.height - 1 - _py : _px);
    const uint32_t ay = _r.y + (_r.rotated ? _px : _py);
    return _packed.atlas.At(ax, ay);
}

TEST(AtlasPacker, TrimsRotatesTallPicturesAndKeepsEveryPixel)
{
    AtlasPacker packer;
    // Only the 30 x 10 block should survive trimming, with the cut margin of 5 columns and 3 rows
    // kept as the offset.
    const Image wide = BlockPicture(40, 20, 5, 3, 30, 10);
    const Image tall = BlockPicture(20, 50, 2, 4, 10, 40);
    packer.Add(7, wide);
    packer.Add(8, tall);
    AtlasPacker::Packed packed;
    std::string error;
    ASSERT_TRUE(packer.Pack(0x100, packed, error)) << error;
    ASSERT_EQ(packed.regions.size(), 2u);

    const RegionRecord& a = packed.regions[0];
    EXPECT_EQ(packed.ids[0], 7u);
    EXPECT_EQ(a.textureId, 0x100u);
    EXPECT_EQ(a.sourceWidth, 40);
    EXPECT_EQ(a.offsetX, 5);
    EXPECT_EQ(a.offsetY, 3);
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.height, 10);
    EXPECT_FALSE(a.rotated);

    const RegionRecord& b = packed.regions[1];
    // Width and height stay those of the upright picture, 10 x 40, although the page gives it 40
    // columns and 10 rows.
    EXPECT_TRUE(b.rotated);
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.height, 40);

    // Each kept pixel is compared with its source, found by adding the trim offset back. All four
    // bytes count, alpha included.
    for (const auto& [region, picture] : {std::pair{&a, &wide}, std::pair{&b, &tall}}) {
        for (uint32_t py = 0; py < region->height; ++py) {
            for (uint32_t px = 0; px < region->width; ++px) {
                ASSERT_EQ(std::memcmp(AtlasPixel(packed, *region, px, py),
                                      picture->At(region->offsetX + px, region->offsetY + py), 4),
                          0)
                    << "picture " << region - packed.regions.data() << " at " << px << "," << py;
            }
        }
    }
    // A power-of-two page; its pictures take the rows down to the lowest one and the padding below.
    EXPECT_EQ(packed.atlas.width & (packed.atlas.width - 1), 0u);
    // A power of two has one set bit, which n & (n - 1) clears: 64 & 63 is 0, while 96 & 95 is 64.
    EXPECT_EQ(packed.atlas.height & (packed.atlas.height - 1), 0u);
    EXPECT_LE(packed.rows, packed.atlas.height);
    // The turned picture reaches down by its width, not its height. The final 1 is the padding the
    // packer uses when none is set.
    EXPECT_EQ(packed.rows, std::max(a.y + a.height, b.y + b.width) + 1u);
    // The page is whole, its rows below the pictures clear.
    const auto below = packed.atlas.pixels.begin() + ptrdiff_t(size_t(packed.rows) * packed.atlas.width * 4);
    EXPECT_TRUE(std::all_of(below, packed.atlas.pixels.end(), [](uint8_t _byte) { return _byte == 0; }));
}

// Stored rectangles of the pictures; nine-slice ones and tall ones among them.
TEST(AtlasPacker, PicturesKeepThePaddingApartAndFromThePageEdges)
{
    // Zero lets pictures touch, so it tests the bare placement; 1 and 3 show that the gap follows
    // the setting.
    for (uint32_t padding : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "padding " << padding);
        AtlasPacker packer;
        packer.SetPadding(padding);
        uint32_t seed = 12345;
        const auto next = [&](uint32_t _range) {
            // A fixed seed and wrapping 32-bit arithmetic give the same sizes on every run. The
            // upper bits are used because the low bits of such a generator repeat quickly, and the
            // leading 1 keeps a side from being zero.
            seed = seed * 1103515245u + 12345u;
            return 1 + (seed >> 16) % _range;
        };
        for (uint32_t id = 0; id < 120; ++id) {
            // Each seventh picture may be up to 90 wide and each fifth up to 90 high, so long,
            // tall and small shapes mix; ids divisible by 35 may be large both ways.
            const uint32_t w = next(id % 7 == 0 ? 90 : 30);
            const uint32_t h = next(id % 5 == 0 ? 90 : 30);
            // Two extra pixels per side leave at least one between the borders of 1: the smallest
            // such picture is 3 x 3.
            if (id % 11 == 0)
                packer.Add(id, BlockPicture(w + 2, h + 2, 0, 0, w + 2, h + 2), {1, 1, 1, 1});
            else
                packer.Add(id, BlockPicture(w, h, 0, 0, w, h));
        }
        AtlasPacker::Packed packed;
        std::string error;
        ASSERT_TRUE(packer.Pack(1, packed, error)) << error;
        const uint32_t width = packed.atlas.width;
        uint32_t lowest = 0;
        for (size_t i = 0; i < packed.regions.size(); ++i) {
            const RegionRecord& r = packed.regions[i];
            // The space taken on the page, with the sides swapped for a turned picture.
            const uint32_t right = r.x + (r.rotated ? r.height : r.width);
            const uint32_t bottom = r.y + (r.rotated ? r.width : r.height);
            ASSERT_GE(r.x, padding);
            ASSERT_GE(r.y, padding);
            ASSERT_LE(right + padding, width) << "picture " << i;
            lowest = std::max(lowest, bottom);
            // Comparing only with earlier regions visits each pair once.
            for (size_t j = 0; j < i; ++j) {
                const RegionRecord& o = packed.regions[j];
                const uint32_t oRight = o.x + (o.rotated ? o.height : o.width);
                const uint32_t oBottom = o.y + (o.rotated ? o.width : o.height);
                // Two boxes are apart when a full padding separates them along at least one axis.
                // With padding 3, a box ending at column 20 needs its right neighbour to start at
                // 23 or later.
                const bool apart = right + padding <= o.x || oRight + padding <= r.x || bottom + padding <= o.y
                    || oBottom + padding <= r.y;
                ASSERT_TRUE(apart) << "pictures " << j << " and " << i;
            }
        }
        EXPECT_EQ(packed.rows, std::max(1u, lowest + padding));
        // As tall as wide or half that, the half when the rows fit it.
        EXPECT_GE(packed.atlas.height, packed.rows);
        // For a page 256 wide, 128 rows give a height of 128 and 129 rows give 256.
        EXPECT_EQ(packed.atlas.height, packed.rows > width / 2 ? width : width / 2);
    }
}

// A picture as tall as the page beside two that stack: shelves put the third on a shelf below the
// tall one, outside the page; the gap beside it holds it.
TEST(AtlasPacker, FillsTheGapsShelvesLeave)
{
    AtlasPacker packer;
    // Without padding the areas fill the page exactly: 32 * 64 + 2 * 32 * 32 = 4096 = 64 * 64. No
    // pixel is spare, so any wasted gap makes packing fail.
    packer.SetPadding(0);
    packer.SetRotation(false);
    packer.SetMaxSize(64);
    packer.Add(1, BlockPicture(32, 64, 0, 0, 32, 64));
    packer.Add(2, BlockPicture(32, 32, 0, 0, 32, 32));
    packer.Add(3, BlockPicture(32, 32, 0, 0, 32, 32));
    AtlasPacker::Packed packed;
    std::string error;
    ASSERT_TRUE(packer.Pack(1, packed, error)) << error;
    EXPECT_EQ(packed.atlas.width, 64u);
    EXPECT_EQ(packed.atlas.height, 64u);
}

// The square case marks the boundary: a picture turns only when it is higher than wide, and then
// only without borders and with rotation on.
TEST(AtlasPacker, TurnsOnlyTallPicturesWithoutBordersWhenAllowed)
{
    const struct Case {
        const char* what;
        uint32_t width;
        uint32_t height;
        bool borders;
        bool rotation;
        bool rotated;
    } cases[] = {
        {"wide", 30, 10, false, true, false},
        {"square", 20, 20, false, true, false},
        {"tall", 10, 30, false, true, true},
        {"tall nine-slice", 10, 30, true, true, false},
        {"tall, turning off", 10, 30, false, false, false},
    };
    for (const Case& c : cases) {
        AtlasPacker packer;
        packer.SetRotation(c.rotation);
        // The block fills the whole picture, so trimming cannot change the shape under test.
        const Image picture = BlockPicture(c.width, c.height, 0, 0, c.width, c.height);
        if (c.borders)
            packer.Add(1, picture, {2, 2, 2, 2});
        else
            packer.Add(1, picture);
        AtlasPacker::Packed packed;
        std::string error;
        ASSERT_TRUE(packer.Pack(1, packed, error)) << c.what << ": " << error;
        EXPECT_EQ(packed.regions[0].rotated, c.rotated) << c.what;
    }
}

TEST(AtlasPacker, NineSlicePicturesStayWholeAndUpright)
{
    AtlasPacker packer;
    // Without borders this picture would be trimmed to 6 x 26 and turned. The borders must prevent
    // both, so the region keeps offset 0 and the full 10 x 30.
    packer.Add(1, BlockPicture(10, 30, 2, 2, 6, 26), {3, 3, 4, 4});
    AtlasPacker::Packed packed;
    std::string error;
    ASSERT_TRUE(packer.Pack(2, packed, error));
    const RegionRecord& r = packed.regions[0];
    EXPECT_FALSE(r.rotated);
    EXPECT_EQ(r.offsetX, 0);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 30);
    EXPECT_EQ(r.borderTop, 4);
}

TEST(AtlasPacker, RefusesPicturesBeyondTheLargestAtlas)
{
    // Either picture fits alone, but beside or below the first only 4 pixels of the 64 remain. The
    // message must name the limit.
    AtlasPacker packer;
    packer.SetMaxSize(64);
    packer.Add(1, BlockPicture(60, 60, 0, 0, 60, 60));
    packer.Add(2, BlockPicture(60, 60, 0, 0, 60, 60));
    AtlasPacker::Packed packed;
    std::string error;
    EXPECT_FALSE(packer.Pack(2, packed, error));
    EXPECT_NE(error.find("64"), std::string::npos);
}

TEST(TextureBlobs, RegionRecordIsTwentyNineBytesInReadingOrder)
{
    RegionRecord r;
    r.textureId = 0x11223344;
    r.x = 0x0102;
    r.borderBottom = 0x0A0B;
    r.rotated = true;
    // Low bytes come first: byte 4 is the low half of x, byte 26 (4 + 11 * 2) starts borderBottom,
    // and byte 28 is the rotated flag.
    const std::vector<uint8_t> bytes = MakeRegionPayload(r);
    ASSERT_EQ(bytes.size(), 29u);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[4], 0x02);
    EXPECT_EQ(bytes[26], 0x0B);
    EXPECT_EQ(bytes[28], 1);
    const std::vector<uint8_t> file = MakeTextureFilePayload(5, 256, 128, "logo");
    // Six head bytes, two of length, then four letters and the closing zero: byte 6 holds the
    // length 5 and byte 12 the zero.
    EXPECT_EQ(file.size(), 6u + 2u + 5u);
    EXPECT_EQ(file[6], 5);
    EXPECT_EQ(file[12], 0);
}

} // namespace
} // namespace Kelvane::Tools
