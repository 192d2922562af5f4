/*
 * Turns an SVG template into pixels in two steps, run in this order: FillSvgParameters replaces
 * the marks and checks the references, then RenderSvg has librsvg draw the finished text on a
 * cairo surface and copies the result out. Both return false with the problem in _error, and they
 * change _svg or _image only on success, so a failed call leaves the caller's data as it was.
 * Nothing is kept between calls.
 */
#include "tools/art/SvgArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <memory>

namespace Kelvane::Tools {

namespace {

constexpr const char* kOpen = "{{";
constexpr const char* kClose = "}}";
// Holds a picture to 8192 * 8192 * 4 bytes (256 MiB) and keeps the casts of both sides to int in
// RenderSvg in range.
constexpr uint32_t kMaxSide = 8192;

// These deleters let every early return in RenderSvg release what it has made so far.
struct GObjectRelease {
    void operator()(void* _object) const { g_object_unref(_object); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* _surface) const { cairo_surface_destroy(_surface); }
};
struct ContextRelease {
    void operator()(cairo_t* _context) const { cairo_destroy(_context); }
};

// Takes ownership of _error: the text is copied out first, because freeing the error frees its
// message too.
std::string TakeMessage(GError* _error)
{
    const std::string message = _error != nullptr ? _error->message : "unknown librsvg error";
    if (_error != nullptr)
        g_error_free(_error);
    return message;
}

// Cairo's premultiplied native-endian ARGB into straight RGBA. Clear and opaque pixels, most of a
// drawing, skip the division (an opaque one would divide back to itself).
void CopyPixels(cairo_surface_t* _surface, Image& _image)
{
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    for (uint32_t y = 0; y < _image.height; ++y) {
        // The stride counts bytes and may be more than four per pixel times the width, so a row is
        // found by bytes before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* pixel = _image.At(0, y);
        for (uint32_t x = 0; x < _image.width; ++x, pixel += 4) {
            const uint32_t argb = row[x];
            const uint32_t alpha = argb >> 24;
            pixel[3] = uint8_t(alpha);
            for (int channel = 0; channel < 3; ++channel) {
                // The shifts for channels 0, 1 and 2 are 16, 8 and 0: red, green, blue.
                const uint32_t value = (argb >> (16 - 8 * channel)) & 0xFF;
                // Adding half of alpha rounds to the nearest value: 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. The min keeps a value above its alpha from wrapping in the cast
                // to a byte.
                if (alpha == 0 || alpha == 255)
                    pixel[channel] = alpha == 0 ? 0 : uint8_t(value);
                else
                    pixel[channel] = uint8_t(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
            }
        }
    }
}

// The first "href" to a fragment the document does not hold, or empty. librsvg draws such a
// reference as nothing, so a misspelt glyph or mark in a row would leave a blank picture.
std::string FindDanglingReference(const std::string& _svg)
{
    // A plain text search, so it finds xlink:href="# as well, which ends the same way.
    const std::string href = "href=\"#";
    for (size_t at = _svg.find(href); at != std::string::npos; at = _svg.find(href, at + 1)) {
        const size_t start = at + href.size();
        const size_t end = _svg.find('"', start);
        if (end == std::string::npos)
            return _svg.substr(start);
        const std::string id = _svg.substr(start, end - start);
        if (_svg.find("id=\"" + id + "\"") == std::string::npos)
            return id;
    }
    return {};
}

} // namespace

bool FillSvgParameters(std::string& _svg, const SvgParameters& _parameters, std::string& _error)
{
    // One flag for each parameter, set when a mark uses it, so that leftovers can be named after
    // the loop.
    std::vector<bool> used(_parameters.size(), false);
    std::string filled;
    size_t from = 0;
    for (size_t open = _svg.find(kOpen); open != std::string::npos; open = _svg.find(kOpen, from)) {
        const size_t close = _svg.find(kClose, open);
        if (close == std::string::npos) {
            _error = "a \"{{\" without its \"}}\"";
            return false;
        }
        const std::string name = _svg.substr(open + 2, close - open - 2);
        size_t index = 0;
        // The first of two parameters with one name wins; the second stays unused and is refused
        // below.
        while (index < _parameters.size() && _parameters[index].first != name)
            ++index;
        if (index == _parameters.size()) {
            _error = "parameter {{" + name + "}} is not given by the row";
            return false;
        }
        used[index] = true;
        // Appends the text since the last mark, then the value. The search goes on in _svg after
        // the mark, so a "{{" inside a value is never taken for a mark.
        filled.append(_svg, from, open - from).append(_parameters[index].second);
        from = close + 2;
    }
    for (size_t index = 0; index < _parameters.size(); ++index) {
        if (!used[index]) {
            _error = "the row gives parameter " + _parameters[index].first + ", which the picture never uses";
            return false;
        }
    }
    // The rest after the last mark, or the whole text when there was none.
    filled.append(_svg, from, std::string::npos);
    // Checked only once filled, as a mark can be part of an id: "#glyph-{{glyph}}" with "con"
    // refers to glyph-con.
    const std::string dangling = FindDanglingReference(filled);
    if (!dangling.empty()) {
        _error = "refers to #" + dangling + ", which the picture does not hold (a misspelt parameter?)";
        return false;
    }
    _svg = std::move(filled);
    return true;
}

bool RenderSvg(const std::string& _svg, uint32_t _width, uint32_t _height, Image& _image, std::string& _error)
{
    if (_width == 0 || _height == 0 || _width > kMaxSide || _height > kMaxSide) {
        _error = "cannot be drawn at " + std::to_string(_width) + "x" + std::to_string(_height) + " pixels";
        return false;
    }
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectRelease> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(_svg.data()), _svg.size(), &error));
    if (!handle) {
        _error = "is not an SVG document: " + TakeMessage(error);
        return false;
    }
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (!hasViewBox || viewBox.width <= 0 || viewBox.height <= 0) {
        _error = "has no viewBox, so it cannot be scaled to its pictures' sizes";
        return false;
    }
    // A new image surface starts fully transparent, so what the drawing leaves uncovered ends with
    // alpha 0.
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(_width), int(_height)));
    // cairo_create does not return null on failure; the error stays in the status, which is read
    // after drawing.
    std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, double(_width), double(_height)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error)) {
        _error = "cannot be drawn: " + TakeMessage(error);
        return false;
    }
    // Cairo may still hold drawing back; the flush must come before the pixels are read directly.
    cairo_surface_flush(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        _error = std::string("cannot be drawn: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
        return false;
    }
    _image = Image(_width, _height, 4);
    CopyPixels(surface.get(), _image);
    return true;
}

} // namespace Kelvane::Tools
