#include "engine/Graphics/TextureImplOpenGL.h"

#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/TextureRowScale.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Kelvane::Engine::Platform {

namespace {

// Rows of 8-bit RGB are widened a band at a time, so the scratch stays small
// whatever the picture's size.
constexpr size_t kBandBytes = 256 * 1024;

// Clear rows kept below the last visible one, so that filtering at the lowest picture's bottom
// edge still blends towards the same transparent texels as in the whole page.
constexpr GLsizei kClearRowsKept = 1;

// Whether no texel of the row has any alpha. Whole eight-byte words are OR-ed together and
// only their alpha bytes looked at (little-endian, texels of 2 or 4 bytes): no branch a texel
// over the megabytes of a page's empty rows, which every load of the page reads.
bool RowIsClear(const uint8_t* _row, size_t _rowBytes, size_t _texelBytes, size_t _alphaByte)
{
    const uint64_t alphaMask = _texelBytes == 4 ? 0xFF000000FF000000ull : 0xFF00FF00FF00FF00ull;
    const size_t words = _rowBytes / 8;
    uint64_t any = 0;
    for (size_t i = 0; i < words; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, _row + 8 * i, 8);
        any |= word;
    }
    if ((any & alphaMask) != 0)
        return false;
    for (size_t i = words * 8 + _alphaByte; i < _rowBytes; i += _texelBytes)
        if (_row[i] != 0)
            return false;
    return true;
}

// The rows worth storing of a picture with alpha: down to the last row with a texel of any
// alpha among the rows in use, and the clear rows kept below it.
GLsizei VisibleRows(const uint8_t* _pixels, GLsizei _width, GLsizei _height, GLsizei _rowsInUse,
                    size_t _texelBytes, size_t _alphaByte)
{
    const size_t rowBytes = size_t(_width) * _texelBytes;
    GLsizei rows = _rowsInUse;
    while (rows > 0 && RowIsClear(_pixels + size_t(rows - 1) * rowBytes, rowBytes, _texelBytes, _alphaByte))
        --rows;
    return std::max<GLsizei>(1, std::min(_height, rows + kClearRowsKept));
}

// Whether every texel of 8-bit RGBA has full alpha; stops at the first that has not, which a
// sprite page's transparent corner shows at once.
bool AllOpaque(const uint8_t* _pixels, size_t _texels)
{
    for (size_t i = 0; i < _texels; ++i)
        if (_pixels[4 * i + 3] != 0xFF)
            return false;
    return true;
}

// One band of RGB texels as opaque RGBA. All but the last texel are read four
// bytes at a time, the fourth byte replaced by full alpha (little-endian words).
void WidenBand(const uint8_t* _from, uint8_t* _to, size_t _texels)
{
    for (size_t i = 0; i + 1 < _texels; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, _from + 3 * i, 4);
        word |= 0xFF000000u;
        std::memcpy(_to + 4 * i, &word, 4);
    }
    if (_texels > 0) {
        const uint8_t* last = _from + 3 * (_texels - 1);
        uint8_t* to = _to + 4 * (_texels - 1);
        to[0] = last[0];
        to[1] = last[1];
        to[2] = last[2];
        to[3] = 0xFF;
    }
}

// Drivers keep 8-bit RGB as four bytes a texel and convert it texel by texel on
// upload (Mesa's spends several times the copy on it); widened to opaque RGBA here
// the upload is a plain copy. Sampling gives the same colours and alpha 1.
void UploadRGBAsRGBA(GLsizei _width, GLsizei _height, const uint8_t* _pixels)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const size_t rowTexels = size_t(_width);
    const GLsizei bandRows = GLsizei(std::max<size_t>(1, kBandBytes / (std::max<size_t>(1, rowTexels) * 4)));
    const std::unique_ptr<uint8_t[]> band(new uint8_t[rowTexels * 4 * size_t(std::min(bandRows, _height))]);
    for (GLsizei top = 0; top < _height; top += bandRows) {
        const GLsizei rows = std::min(bandRows, _height - top);
        WidenBand(_pixels + size_t(top) * rowTexels * 3, band.get(), rowTexels * size_t(rows));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, _width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.get());
    }
}

} // namespace

TextureImplOpenGL::~TextureImplOpenGL()
{
    if (IsUploaded()) {
        NoteTextureChange(name);
        SetTextureRowScale(name, 1.0f);
        glDeleteTextures(1, &name);
        ForgetBoundTexture();
    }
}

void TextureImplOpenGL::Upload()
{
    const TextureInfo& info = owner->GetInfo();
    uint32_t glFormat = 0;
    uint32_t glType = 0;
    if (owner->GetPixels() == nullptr || !TextureInfo::GetGLFormat(info.GetFormat(), glFormat, glType))
        return;
    glActiveTexture(GL_TEXTURE0);
    if (!IsUploaded())
        glGenTextures(1, &name);
    NoteTextureChange(name);
    // Bound outside the renderer's state cache, which must then forget its binding.
    glBindTexture(GL_TEXTURE_2D, name);
    ForgetBoundTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    nearest = false;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The rows this upload reads: those of a page with alpha end where its pictures do.
    const bool withAlpha = glType == GL_UNSIGNED_BYTE && (glFormat == GL_RGBA || glFormat == GL_LUMINANCE_ALPHA);
    const uint32_t inUse = owner->GetRowsInUse();
    const GLsizei readRows =
        withAlpha && inUse != 0 ? GLsizei(std::min<uint32_t>(inUse, info.GetHeight())) : info.GetHeight();
    // A pack's pixels may lie in its mapped file; decoded pictures lie in memory already in place.
    if (owner->GetOrigin() == Texture::kOriginBlob)
        File::Populate(owner->GetPixels(), size_t(readRows) * info.GetWidth() * info.GetBytesPerPixel());
    opaque = glFormat == GL_RGB
             || (glFormat == GL_RGBA && glType == GL_UNSIGNED_BYTE
                 && AllOpaque(owner->GetPixels(), size_t(info.GetWidth()) * size_t(info.GetHeight())));
    if (glFormat == GL_RGBA && glType == GL_UNSIGNED_BYTE && !opaque)
        NoteOpaqueBlocks(owner->GetPixels(), info.GetWidth(), uint32_t(readRows));
    else
        m_opaqueBlocks.clear();
    if (glFormat == GL_RGB && glType == GL_UNSIGNED_BYTE) {
        SetTextureRowScale(name, 1.0f);
        UploadRGBAsRGBA(info.GetWidth(), info.GetHeight(), owner->GetPixels());
        return;
    }
    GLsizei rows = info.GetHeight();
    if (withAlpha) {
        const size_t texelBytes = glFormat == GL_RGBA ? 4 : 2;
        rows = VisibleRows(owner->GetPixels(), info.GetWidth(), info.GetHeight(), readRows, texelBytes, texelBytes - 1);
    }
    SetTextureRowScale(name, float(info.GetHeight()) / float(rows));
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), info.GetWidth(), rows, 0, glFormat, glType, owner->GetPixels());
}

void TextureImplOpenGL::NoteOpaqueBlocks(const uint8_t* _pixels, uint32_t _width, uint32_t _rows)
{
    m_blockColumns = _width / kOpaqueBlock;
    m_blockRows = _rows / kOpaqueBlock;
    const uint32_t words = (m_blockColumns + 63) / 64;
    m_opaqueBlocks.assign(size_t(words) * m_blockRows, ~uint64_t(0));
    for (uint32_t y = 0; y < m_blockRows * kOpaqueBlock; ++y) {
        const uint8_t* row = _pixels + size_t(y) * _width * 4;
        uint64_t* bits = m_opaqueBlocks.data() + size_t(y / kOpaqueBlock) * words;
        for (uint32_t column = 0; column < m_blockColumns; ++column) {
            const uint8_t* texel = row + size_t(column) * kOpaqueBlock * 4;
            uint8_t alpha = 0xFF;
            for (uint32_t i = 0; i < kOpaqueBlock; ++i)
                alpha &= texel[4 * i + 3];
            if (alpha != 0xFF)
                bits[column / 64] &= ~(uint64_t(1) << (column % 64));
        }
    }
}

bool TextureImplOpenGL::OpaqueWithin(float _u0, float _v0, float _u1, float _v1) const
{
    if (opaque)
        return true;
    if (m_opaqueBlocks.empty() || !(_u0 <= _u1 && _v0 <= _v1))
        return false;
    const TextureInfo& info = owner->GetInfo();
    // Filtering reads the texels either side of a coordinate's: one more all round.
    const float x0 = std::floor(_u0 * float(info.GetWidth())) - 1.0f;
    const float y0 = std::floor(_v0 * float(info.GetHeight())) - 1.0f;
    const float x1 = std::floor(_u1 * float(info.GetWidth())) + 1.0f;
    const float y1 = std::floor(_v1 * float(info.GetHeight())) + 1.0f;
    const float size = float(kOpaqueBlock);
    if (!(x0 >= 0.0f && y0 >= 0.0f && x1 < float(m_blockColumns) * size && y1 < float(m_blockRows) * size))
        return false;
    const uint32_t words = (m_blockColumns + 63) / 64;
    for (uint32_t by = uint32_t(y0 / size); by <= uint32_t(y1 / size); ++by) {
        const uint64_t* bits = m_opaqueBlocks.data() + size_t(by) * words;
        for (uint32_t bx = uint32_t(x0 / size); bx <= uint32_t(x1 / size); ++bx)
            if ((bits[bx / 64] & (uint64_t(1) << (bx % 64))) == 0)
                return false;
    }
    return true;
}

} // namespace Kelvane::Engine::Platform
