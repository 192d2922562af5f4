#pragma once
#include "tools/content/ImageFiles.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Tools {

// One picture's SVG source: a file of assets/art/ whose "{{name}}" parameters are filled
// from its registry row, e.g. a bubble drawn once and filled with each colour:
//
//   <svg viewBox="0 0 58 58"><circle cx="29" cy="29" r="28" fill="{{fill}}"/>
//        <use href="#mark-{{colour}}"/></svg>
//
// The document is scaled to the picture's size through its viewBox (keeping its aspect
// unless it says preserveAspectRatio="none"). librsvg reads only the given text: a source
// loaded this way cannot reach other files.
using SvgParameters = std::vector<std::pair<std::string, std::string>>;

// Replaces every "{{name}}" with its value. False, with the problem, when the text names
// a parameter not given, a given one is never named, or the filled text refers to an
// element it does not hold (a misspelt row: "glyph=con" for "coin").
bool FillSvgParameters(std::string& _svg, const SvgParameters& _parameters, std::string& _error);

// Renders the document into an RGBA picture of _width x _height pixels (straight alpha).
// False, with the problem, for text that is not an SVG document or has no viewBox.
bool RenderSvg(const std::string& _svg, uint32_t _width, uint32_t _height, Image& _image, std::string& _error);

} // namespace Kelvane::Tools
