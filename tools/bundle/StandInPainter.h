#pragma once
#include "tools/content/ImageFiles.h"
#include "tools/fonts/FontBaker.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Draws the stand-in of a row that has no SVG source yet: a disc of the registry's size,
// labelled with text (the asset id) so a screen shows which asset is where. A disc of a
// bubble colour is filled with that colour and keeps its centre free of text, so tests can
// read the colour back there. Pictures are drawn at the pack's scale (2: layout pixels, 4:
// twice as many), never scaled up.
class StandInPainter {
public:
    // Bakes the label lettering from an outline font.
    bool Open(const std::string& _fontPath, std::string& _error);
    const std::string& GetFontPath() const { return m_fontPath; }

    // _template: the row's; a bubble colour fills the disc with it, else _seed picks the
    // colour. Labels that do not fit are left out.
    Image Paint(const std::string& _template, uint32_t _width, uint32_t _height, uint32_t _scale,
                const std::vector<std::string>& _label, uint32_t _seed) const;

    // The label of an asset id: its eight hex digits in two lines.
    static std::vector<std::string> IdLabel(uint32_t _id);

private:
    const BakedFont& FontFor(uint32_t _scale) const { return _scale > 2 ? m_large : m_small; }
    // Writes the lines centred on _centreX from _top down when they fit the box given.
    void Letter(Image& _image, const std::vector<std::string>& _lines, float _centreX, float _top,
                float _maxWidth, float _maxHeight, uint32_t _scale) const;
    static uint32_t LineHeight(uint32_t _scale);
    uint32_t TextWidth(const BakedFont& _font, const std::string& _text) const;

    BakedFont m_small;
    BakedFont m_large;
    std::string m_fontPath;
};

} // namespace Kelvane::Tools
