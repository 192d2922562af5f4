/*
 * Paints a shaded ellipse and letters it with a label, using glyphs baked beforehand. Open bakes
 * the same characters at two sizes and has to succeed before Paint can letter anything. Paint
 * sizes the image from the scale, picks the fill from the template or the seed, draws the disc and
 * then blends the label into its lower half. Painting changes no member, so one opened painter can
 * serve many pictures.
 */
#include "tools/bundle/StandInPainter.h"

#include "tools/bundle/AssetRegistry.h"
#include "tools/content/ContentIds.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Tools {

namespace {

// Label lettering at the x2 scale; the x4 pictures get it twice as large.
constexpr uint32_t kLabelPixels = 10;
constexpr uint8_t kInk[3] = {20, 20, 30};
constexpr uint8_t kOutline[3] = {40, 40, 50};

// Carries no alpha; Put takes that separately, because the rim varies it per pixel.
struct Rgb {
    uint8_t r, g, b;
};

// A light colour of its own for every plain picture, from the seed.
Rgb SeedColour(uint32_t _seed)
{
    // Hashing the hex text makes the colour repeatable for a seed. Each channel takes seven bits
    // of the hash, so it lies between 110 and 237: light enough for the dark ink and within a
    // byte.
    const uint32_t hash = Fnv1a(HexId(_seed));
    return {uint8_t(110 + (hash & 0x7F)), uint8_t(110 + ((hash >> 8) & 0x7F)), uint8_t(110 + ((hash >> 16) & 0x7F))};
}

Rgb Darker(Rgb _colour, float _factor)
{
    // The factor must stay between 0 and 1, or the result may not fit a byte. Fractions are cut
    // off.
    return {uint8_t(_colour.r * _factor), uint8_t(_colour.g * _factor), uint8_t(_colour.b * _factor)};
}

void Put(Image& _image, uint32_t _x, uint32_t _y, Rgb _colour, uint8_t _alpha)
{
    uint8_t* pixel = _image.At(_x, _y);
    pixel[0] = _colour.r;
    pixel[1] = _colour.g;
    pixel[2] = _colour.b;
    pixel[3] = _alpha;
}

// An ellipse filling the picture edge to edge, so its trimmed size is the picture's.
void PaintDisc(Image& _image, Rgb _fill, float _outline)
{
    const float rx = _image.width / 2.0f;
    const float ry = _image.height / 2.0f;
    for (uint32_t y = 0; y < _image.height; ++y) {
        for (uint32_t x = 0; x < _image.width; ++x) {
            // Sampled at the pixel's centre, in units of the radius, so distance 1 is the rim. In
            // a 100 by 100 picture the leftmost pixel of a middle row has dx = -0.99, which leaves
            // it about half a pixel inside and almost opaque.
            const float dx = (x + 0.5f - rx) / rx;
            const float dy = (y + 0.5f - ry) / ry;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Edge distance in pixels, roughly, for a soft rim.
            const float inside = (1.0f - distance) * std::min(rx, ry);
            // Pixels wholly outside are left untouched, and Letter relies on their alpha to keep
            // ink off them.
            if (inside <= -0.5f)
                continue;
            const float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f);
            // The outline replaces the fill in a band _outline pixels wide. The comparison with
            // the fill below keeps the shading off that band.
            Rgb colour = inside < _outline ? Rgb{kOutline[0], kOutline[1], kOutline[2]} : _fill;
            // Some shading towards the lower right, away from the centre.
            if (colour.r == _fill.r && colour.g == _fill.g && colour.b == _fill.b && distance > 0.55f && dx + dy > 0)
                colour = Darker(_fill, 0.85f);
            Put(_image, x, y, colour, uint8_t(coverage * 255.0f));
        }
    }
}

std::vector<uint32_t> LabelCharacters()
{
    // Printable ASCII, 0x20 to 0x7E, 95 characters. Other bytes in a label are not baked; they
    // take no width and draw nothing.
    std::vector<uint32_t> characters;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        characters.push_back(c);
    return characters;
}

} // namespace

bool StandInPainter::Open(const std::string& _fontPath, std::string& _error)
{
    // The path is kept even when opening or baking fails. The chain below stops at the first
    // failure, so _error comes from that step.
    m_fontPath = _fontPath;
    FontBaker baker;
    return baker.Open(_fontPath, _error) && baker.Bake(1, kLabelPixels, LabelCharacters(), m_small, _error)
        && baker.Bake(2, kLabelPixels * 2, LabelCharacters(), m_large, _error);
}

std::vector<std::string> StandInPainter::IdLabel(uint32_t _id)
{
    // For example, 0x00123456 becomes the lines "0012" and "3456".
    const std::string hex = HexId(_id);
    return {hex.substr(0, 4), hex.substr(4)};
}

Image StandInPainter::Paint(const std::string& _template, uint32_t _width, uint32_t _height, uint32_t _scale,
                            const std::vector<std::string>& _label, uint32_t _seed) const
{
    // Scale 2 gives factor 1 and scale 4 gives factor 2; the maximum keeps smaller scales from
    // producing an empty image.
    const uint32_t factor = std::max(1u, _scale / 2);
    Image image(_width * factor, _height * factor, 4);
    // Left unset here and read only when the template has a colour.
    uint8_t rgb[3];
    const bool bubble = AssetRegistry::GetTemplateColour(_template, rgb);
    const Rgb fill = bubble ? Rgb{rgb[0], rgb[1], rgb[2]} : SeedColour(_seed);
    const float w = float(image.width);
    const float h = float(image.height);
    // The disc has to come first, since Letter inks only pixels that already have alpha.
    PaintDisc(image, fill, 1.5f * factor);
    // Below the centre, which keeps the fill colour.
    Letter(image, _label, w / 2, h / 2 + float(factor), w * 0.7f, h / 2 - 2.0f * float(factor), _scale);
    return image;
}

uint32_t StandInPainter::TextWidth(const BakedFont& _font, const std::string& _text) const
{
    // A character without a glyph adds nothing, matching Letter, which skips it without moving the
    // pen.
    uint32_t width = 0;
    for (char c : _text) {
        for (const BakedGlyph& glyph : _font.glyphs) {
            if (glyph.id == uint32_t(uint8_t(c))) {
                width += uint32_t(std::max(0, glyph.xAdvance));
                break;
            }
        }
    }
    return width;
}

uint32_t StandInPainter::LineHeight(uint32_t _scale)
{
    // Two pixels of spacing per line, scaled with the lettering: 12 at scale 2, 24 at scale 4.
    return (kLabelPixels + 2) * std::max(1u, _scale / 2);
}

void StandInPainter::Letter(Image& _image, const std::vector<std::string>& _lines, float _centreX, float _top,
                            float _maxWidth, float _maxHeight, uint32_t _scale) const
{
    const BakedFont& font = FontFor(_scale);
    const uint32_t lineHeight = LineHeight(_scale);
    uint32_t widest = 0;
    for (const std::string& line : _lines)
        widest = std::max(widest, TextWidth(font, line));
    // The label is drawn whole or not at all. A 100 by 80 picture at scale 2 offers a box of 70 by
    // 38, so two lines, 24 high, fit if neither is wider than 70.
    if (_lines.empty() || float(widest) > _maxWidth || float(lineHeight * _lines.size()) > _maxHeight)
        return;
    const Rgb ink{kInk[0], kInk[1], kInk[2]};
    float top = _top;
    for (const std::string& line : _lines) {
        // Each line is centred by its own width, not by the widest one.
        int32_t penX = int32_t(_centreX - float(TextWidth(font, line)) / 2.0f);
        for (char c : line) {
            const auto glyph = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                                            [c](const BakedGlyph& _g) { return _g.id == uint32_t(uint8_t(c)); });
            if (glyph == font.glyphs.end())
                continue;
            for (int32_t gy = 0; gy < glyph->height; ++gy) {
                for (int32_t gx = 0; gx < glyph->width; ++gx) {
                    const int32_t x = penX + glyph->xOffset + gx;
                    const int32_t y = int32_t(top) + glyph->yOffset + gy;
                    // Glyph offsets can push pixels past the picture's edge even when the label
                    // fits its box by advance widths. The test is made on signed values, before
                    // the conversion for At.
                    if (x < 0 || y < 0 || x >= int32_t(_image.width) || y >= int32_t(_image.height))
                        continue;
                    // The font page's alpha channel serves as the glyph's coverage.
                    const uint8_t coverage = font.page.At(uint32_t(glyph->x + gx), uint32_t(glyph->y + gy))[3];
                    uint8_t* pixel = _image.At(uint32_t(x), uint32_t(y));
                    // Ink only where the picture already shows, so trimming is unchanged.
                    if (coverage == 0 || pixel[3] == 0)
                        continue;
                    const float a = coverage / 255.0f;
                    // A linear blend towards the ink: coverage 51 gives a = 0.2 and takes a red of
                    // 200 to about 164. Alpha is not written, so the soft rim keeps its
                    // transparency.
                    pixel[0] = uint8_t(pixel[0] * (1 - a) + ink.r * a);
                    pixel[1] = uint8_t(pixel[1] * (1 - a) + ink.g * a);
                    pixel[2] = uint8_t(pixel[2] * (1 - a) + ink.b * a);
                }
            }
            // The advance moves the pen, not the glyph's width, so a space without pixels still
            // takes up room.
            penX += glyph->xAdvance;
        }
        top += float(lineHeight);
    }
}

} // namespace Kelvane::Tools
