/*
 * Turns pack blobs, WebP files and encoded pictures into GL textures. Each route needs m_info
 * filled first, since the UV shifts, the materials' inverse sizes and the upload are all taken
 * from it. Pixels are uploaded at once, kept as a decoded buffer for a later upload, or left in
 * the blob's memory until GetPlatformTexture is called. Upload finds them through m_pPixels, which
 * owns its memory only in the second case and otherwise borrows it for the length of the call.
 */
#include "engine/Graphics/Texture.h"

#include "engine/Collections/ByteArray.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/ImageDecoder.h"
#include "engine/Graphics/TextureImplOpenGL.h"
#include "engine/IO/File.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Serialisation/Blob.h"

#include <cstdio>
#include <cstring>

namespace Kelvane::Engine {

namespace {

// Shared by all textures and read while a pack's texture loads, so a change affects only the loads
// after it.
String s_pathPrefix;

void LogTexture(const char* _name, const char* _what)
{
    char line[512];
    std::snprintf(line, sizeof(line), "texture %s: %s", _name != nullptr && _name[0] != '\0' ? _name : "in pack",
                  _what);
    LogError(line);
}

// A pack names a file beside its others: no parent steps, roots or schemes.
bool IsPlainFileName(const char* _name)
{
    return _name[0] != '\0' && _name[0] != '/' && std::strstr(_name, "..") == nullptr
        && std::strchr(_name, ':') == nullptr && std::strchr(_name, '\\') == nullptr;
}

} // namespace

Texture::Texture()
{
    // Materials from the start, so a draw made before the upload refers to this
    // texture and is skipped rather than drawn untextured.
    CreateMaterials();
}

Texture::~Texture()
{
    // Frees only a kept decoded buffer; pixels still waiting in a blob belong to the keeper's
    // memory.
    ReleasePixels();
    for (Material* material : m_materials)
        delete material;
    delete m_pImpl;
}

bool Texture::LoadFromBlob(Blob& _blob)
{
    // Held only by pixels that wait in the blob.
    std::shared_ptr<const uint8_t> keeper = std::move(m_blobKeeper);
    if (!m_info.LoadFromBlob(_blob, "in pack"))
        return false;
    if (m_info.GetKind() == TextureInfo::kKindPixels) {
        const uint64_t bytes = m_info.GetPixelBytes();
        // Skip takes a 32-bit count, so a larger size is refused before the cast could wrap it to
        // a small one.
        const uint8_t* pixels = bytes <= 0xFFFFFFFFu ? _blob.Skip(uint32_t(bytes)) : nullptr;
        if (pixels == nullptr) {
            char what[160];
            std::snprintf(what, sizeof(what), "%ux%u pixels of format %u need %llu bytes, the blob holds %u",
                          m_info.GetWidth(), m_info.GetHeight(), m_info.GetFormat(),
                          static_cast<unsigned long long>(bytes), _blob.GetRemaining());
            LogTexture(nullptr, what);
            return false;
        }
        // Set before the upload, which checks the origin to decide whether to populate the mapped
        // pages.
        m_origin = kOriginBlob;
        if (keeper == nullptr) {
            // The blob buffer is reused for the next blob: uploaded now, not kept.
            UploadPixels(pixels);
            return true;
        }
        ComputeUVShifts();
        CreatePlatformTexture();
        m_pWaitingPixels = pixels;
        m_blobKeeper = std::move(keeper);
        return true;
    }
    uint16_t length = 0;
    _blob.ReadU16(length);
    const auto* text = reinterpret_cast<const char*>(_blob.Skip(length));
    // The NUL must lie within the length read, or the string searches in IsPlainFileName would run
    // on past the name.
    if (text == nullptr || std::memchr(text, '\0', length) == nullptr || !IsPlainFileName(text)) {
        LogTexture(nullptr, text == nullptr ? "file name cut short" : "file name not a plain NUL-terminated name");
        return false;
    }
    m_name = s_pathPrefix;
    m_name += text;
    m_name += ".webp";
    m_origin = kOriginWebPFile;
    return LoadFile(m_info.GetWidth(), m_info.GetHeight(), m_name);
}

void Texture::CreatePlatformTexture()
{
    // Destroying a platform texture that was uploaded makes GL calls, so replacing one belongs on
    // the thread that has the context.
    delete m_pImpl;
    m_pImpl = new Platform::TextureImplOpenGL(this);
    CreateMaterials();
}

// Replaces every material, so a pointer taken from GetMaterial earlier must be fetched again. The
// inverse sizes are refreshed here too, and a size of 0 gives 0 instead of a division by zero.
void Texture::CreateMaterials()
{
    for (int32_t mode = 0; mode < Material::kModeCount; ++mode) {
        delete m_materials[mode];
        m_materials[mode] = Material::Create(this, mode);
    }
    m_invWidth = m_info.GetWidth() != 0 ? 1.0f / float(m_info.GetWidth()) : 0.0f;
    m_invHeight = m_info.GetHeight() != 0 ? 1.0f / float(m_info.GetHeight()) : 0.0f;
}

void Texture::UploadPixels(const uint8_t* _pixels)
{
    ComputeUVShifts();
    CreatePlatformTexture();
    // Lent to Upload, which reads the pixels through its owner, and cleared afterwards so that
    // ReleasePixels never frees the caller's memory.
    m_pPixels = const_cast<uint8_t*>(_pixels);
    m_pImpl->Upload();
    m_pPixels = nullptr;
}

void Texture::ReleasePixels()
{
    DecodedImage::FreePixels(m_pPixels);
    m_pPixels = nullptr;
}

bool Texture::LoadFile(uint16_t _width, uint16_t _height, const String& _path)
{
    ByteArray* bytes = File(_path).ReadAll();
    DecodedImage image;
    const bool decoded = bytes != nullptr
        && ImageDecoder::DecodeWebP(_path.CStr(), bytes->GetItems(), bytes->GetCount(), image);
    // The decoded image no longer needs the file's bytes, so they are freed here for success and
    // failure alike.
    delete bytes;
    if (!decoded) {
        LogTexture(_path.CStr(), "Unable to load Texture");
        return false;
    }
    // The upload reads the described size and format: a file that differs would
    // be read past its end.
    if (image.GetWidth() != _width || image.GetHeight() != _height || image.GetFormat() != m_info.GetFormat()) {
        char what[160];
        std::snprintf(what, sizeof(what), "file is %ux%u format %u, the pack says %ux%u format %u", image.GetWidth(),
                      image.GetHeight(), image.GetFormat(), _width, _height, m_info.GetFormat());
        LogTexture(_path.CStr(), what);
        return false;
    }
    UploadPixels(image.GetPixels());
    return true;
}

void Texture::UploadRGBA(int32_t _width, int32_t _height, const uint8_t* _pixels)
{
    // The sides are stored in 16 bits, so each must lie between 0 and 65,535.
    m_info = TextureInfo(uint16_t(_width), uint16_t(_height), DecodedImage::kFormatRGBA);
    UploadPixels(_pixels);
}

Texture* Texture::FromDecoded(const String& _name, DecodedImage& _image, Texture* _texture, uint32_t _origin,
                              bool _uploadNow)
{
    Texture* texture = _texture != nullptr ? _texture : new Texture();
    // A reused texture may still hold a decoded buffer from an earlier picture, which the new
    // pointer would otherwise leak.
    texture->ReleasePixels();
    texture->m_info = TextureInfo(uint16_t(_image.GetWidth()), uint16_t(_image.GetHeight()), _image.GetFormat());
    texture->m_name = _name;
    texture->m_origin = _origin;
    if (_uploadNow) {
        texture->UploadPixels(_image.GetPixels());
        return texture;
    }
    // Kept for the owner's upload on the main thread.
    texture->ComputeUVShifts();
    // Ownership of the buffer passes from the image to the texture, and ReleasePixels gives it
    // back.
    texture->m_pPixels = _image.TakePixels();
    texture->CreatePlatformTexture();
    return texture;
}

Texture* Texture::FromJPEG(const String& _name, const ByteArray& _bytes, Texture* _texture, bool _uploadNow)
{
    DecodedImage image;
    // A failed decode returns before _texture is touched, so a texture passed in keeps its earlier
    // picture.
    if (!ImageDecoder::DecodeJPEG(_name.CStr(), _bytes.GetItems(), _bytes.GetCount(), image))
        return nullptr;
    return FromDecoded(_name, image, _texture, kOriginJPEG, _uploadNow);
}

Texture* Texture::FromPNG(const String& _name, const ByteArray& _bytes, Texture* _texture)
{
    DecodedImage image;
    if (!ImageDecoder::DecodePNG(_name.CStr(), _bytes.GetItems(), _bytes.GetCount(), image))
        return nullptr;
    // PNG has no deferred form: the upload happens in this call, which therefore needs the GL
    // context.
    return FromDecoded(_name, image, _texture, kOriginPNG, true);
}

Texture* Texture::FromWebP(const String& _name, const ByteArray& _bytes, Texture* _texture, bool _uploadNow)
{
    DecodedImage image;
    if (!ImageDecoder::DecodeWebP(_name.CStr(), _bytes.GetItems(), _bytes.GetCount(), image))
        return nullptr;
    return FromDecoded(_name, image, _texture, kOriginWebP, _uploadNow);
}

bool Texture::IsJPEG(const uint8_t* _bytes, size_t _length)
{
    return ImageDecoder::IsJPEG(_bytes, _length);
}

bool Texture::IsPNG(const uint8_t* _bytes, size_t _length)
{
    return ImageDecoder::IsPNG(_bytes, _length);
}

void Texture::SetPathPrefix(const String& _prefix)
{
    s_pathPrefix = _prefix;
}

const String& Texture::GetPathPrefix()
{
    return s_pathPrefix;
}

const Platform::TextureImplOpenGL* Texture::GetPlatformTexture()
{
    if (m_pWaitingPixels != nullptr) {
        // Into the texture made at the load: the draws hold its materials.
        m_pPixels = const_cast<uint8_t*>(m_pWaitingPixels);
        m_pImpl->Upload();
        m_pPixels = nullptr;
        // The driver has its copy: the file's pages read for it go back while pages still
        // waiting keep the file mapped.
        Platform::File::Evict(m_pWaitingPixels, size_t(m_info.GetPixelBytes()));
        // Cleared even if Upload took nothing, so the attempt is made once and not at every draw.
        // The keeper goes last, because letting it go may unmap the pages that Evict has just been
        // given.
        m_pWaitingPixels = nullptr;
        m_blobKeeper.reset();
    }
    const auto* impl = static_cast<const Platform::TextureImplOpenGL*>(m_pImpl);
    return impl != nullptr && impl->IsUploaded() ? impl : nullptr;
}

// Counts doublings until the size passes 4,095: 256 gives 4 (256 << 4 = 4,096), 640 gives 3
// (5,120), and 4,096 or more gives 0. The test for 0 matters because doubling 0 would loop for
// ever.
uint8_t Texture::ComputeUVShift(uint32_t _size)
{
    uint8_t count = 0;
    for (uint32_t s = _size; s != 0 && s <= 4095; s *= 2)
        ++count;
    return count;
}

void Texture::ComputeUVShifts()
{
    m_uvShiftX = ComputeUVShift(m_info.GetWidth());
    m_uvShiftY = ComputeUVShift(m_info.GetHeight());
}

} // namespace Kelvane::Engine
