/*
 * Reads a texture's description from a blob and answers what its pixel format means to GL. The
 * reads take kind, format, width and height in that order, and the values reach the members after
 * they have passed the checks. Byte sizes and GL formats come from one table indexed by the stored
 * format number, so the order of its rows is part of the data format.
 */
#include "engine/Graphics/TextureInfo.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Serialisation/Blob.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace Kelvane::Engine {

namespace {

struct FormatRow {
    uint32_t bytesPerPixel;
    uint32_t glFormat;
    uint32_t glType;
};

// Format 4 takes three bytes a pixel in a blob but uploads as 16-bit 4-4-4-4,
// reading less than the blob holds.
constexpr FormatRow kFormats[TextureInfo::kFormatCount] = {
    {2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},   {3, GL_RGB, GL_UNSIGNED_BYTE},
    {2, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}, {2, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {3, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {4, GL_RGBA, GL_UNSIGNED_BYTE},
    {2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
};

} // namespace

bool TextureInfo::LoadFromBlob(Blob& _blob, const char* _name)
{
    uint8_t kind = 0;
    uint8_t format = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    _blob.ReadU8(kind);
    _blob.ReadU8(format);
    _blob.ReadU16(width);
    _blob.ReadU16(height);
    // Overrun is tested before the values, because after a short read they mean nothing. Kind 0,
    // run time, is refused as well: a blob must name one of the two stored kinds.
    const char* wrong = nullptr;
    if (_blob.HasOverrun())
        wrong = "description cut short";
    else if (kind != kKindPixels && kind != kKindWebPFile)
        wrong = "unknown texture kind";
    else if (format >= kFormatCount)
        wrong = "unknown pixel format";
    else if (width == 0 || height == 0)
        wrong = "empty size";
    if (wrong != nullptr) {
        char line[256];
        std::snprintf(line, sizeof(line), "texture %s: %s (kind %u, format %u, %ux%u)", _name, wrong, kind, format,
                      width, height);
        LogError(line);
        return false;
    }
    // A refused blob has returned above, so it leaves the earlier description as it was.
    m_kind = kind;
    m_format = format;
    m_width = width;
    m_height = height;
    return true;
}

void TextureInfo::Serialise()
{
    AssertFailed("Engine/Graphics/TextureInfo", 105);
}

uint32_t TextureInfo::GetBytesPerPixel(uint32_t _format)
{
    // An unset format, 0xFFFFFFFF, fails the bound and yields 0, which makes GetPixelBytes 0 too.
    return _format < kFormatCount ? kFormats[_format].bytesPerPixel : 0;
}

bool TextureInfo::GetGLFormat(uint32_t _format, uint32_t& _glFormat, uint32_t& _glType)
{
    if (_format >= kFormatCount)
        return false;
    _glFormat = kFormats[_format].glFormat;
    _glType = kFormats[_format].glType;
    return true;
}

} // namespace Kelvane::Engine
